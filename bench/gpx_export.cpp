// Wall time of GPX export, ours beside GPSBabel reading and writing the same file.
//
//   build/bench/bench_gpx_export [--runs N] [--count N] [--no-gpsbabel]
//
// 1. Export_Waypoints(-1) of a document of N D108 waypoints (default 65,535)
//    with names, comments, elevations and depths, into a fresh folder.
// 2. Export_Routes(-1) of a route table of N rows (D202 headers, A200, a
//    header and 49 points to a route).
// Each run times the whole export (text, file, status line), then
// `gpsbabel -i gpx -f <that file> -o gpx -F /dev/null` (with -r for routes),
// in turn so that both meet the same load. Figures are medians of the runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/protocol_table.h"
#include "documents/gpx_export.h"
#include "documents/preference_state.h"
#include "platform/dialogs.h"
#include "platform/memory_block.h"
#include "records/class_tables.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "shell/window1.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace vesk;

class CollectingPresenter : public DialogPresenter {
 public:
  std::vector<std::string> Texts;
  DialogAnswer ShowMessageDialog(const MessageDialog& d) override {
    Texts.push_back(d.Message);
    return DialogAnswer::Action;
  }
  std::optional<std::string> GetOpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> GetSaveFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> SelectFolder(const FileDialogRequest&) override { return {}; }
  bool Launch(const std::string&, std::function<void()>) override { return false; }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double seconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the command with its output thrown away; false when it did not exit 0.
bool runQuietly(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string i32(int32_t v) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &v, 4);
  return out;
}

std::string f32(float v) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &v, 4);
  return out;
}

// A D108 waypoint with a name, a comment for every third, an elevation and,
// for every other one, a depth.
std::string waypoint(int i) {
  std::string r = TemplateTable->Value("D108").substr(0, 48);
  int32_t lat = static_cast<int32_t>(std::llround((-60.0 + (i % 1200) * 0.1) * 2147483648.0 / 180.0));
  int32_t lon = static_cast<int32_t>(std::llround((-179.0 + (i % 3580) * 0.1) * 2147483648.0 / 180.0));
  r.replace(24, 8, i32(lat) + i32(lon));
  r.replace(32, 4, f32(static_cast<float>(i % 4000) - 100.25f));
  r.replace(36, 4, f32(i % 2 ? static_cast<float>(i % 50) + 0.5f : 1.0e25f));
  char name[16];
  std::snprintf(name, sizeof name, "WP%05d", i);
  std::string comment = i % 3 == 0 ? "CAMP & WATER <" + std::to_string(i) + ">" : "";
  return r + name + std::string(1, '\0') + comment + std::string(3, '\0');
}

std::string shownFileName() {
  std::string status = Window1().Label5->text().toStdString();
  std::size_t to = status.rfind(" to ");
  return to == std::string::npos ? "" : status.substr(to + 4);
}

struct Figures {
  double Ours = 0;
  double Peer = 0;
  bool PeerOk = true;
};

Figures measure(int runs, bool gpsbabel, const std::string& folder, const std::function<void()>& exportAll,
                bool routes) {
  std::vector<double> ours, peer;
  std::string file;
  Figures f;
  for (int run = 0; run < runs; ++run) {
    ours.push_back(seconds(exportAll));
    std::string name = shownFileName();
    if (file.empty()) {
      file = folder + name;
    } else {
      ::unlink((folder + name).c_str());  // keep one file: the one GPSBabel reads
    }
    if (!gpsbabel) continue;
    std::vector<std::string> args{"gpsbabel"};
    if (routes) args.push_back("-r");
    for (const char* a : {"-i", "gpx", "-f"}) args.push_back(a);
    args.push_back(file);
    for (const char* a : {"-o", "gpx", "-F", "/dev/null"}) args.push_back(a);
    peer.push_back(seconds([&] { f.PeerOk = runQuietly(args) && f.PeerOk; }));
  }
  f.Ours = median(ours);
  f.Peer = median(peer);
  return f;
}

void print(const char* what, const Figures& f, bool gpsbabel) {
  std::printf("%-44s ours %8.1f ms", what, f.Ours * 1000);
  if (gpsbabel && f.PeerOk)
    std::printf("   gpsbabel %8.1f ms   ratio %.3f", f.Peer * 1000, f.Ours / f.Peer);
  else if (gpsbabel)
    std::printf("   gpsbabel failed");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  int count = 65535;
  bool gpsbabel = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--count" && i + 1 < argc) count = std::clamp(std::atoi(argv[++i]), 1, 65535);
    else if (a == "--no-gpsbabel") gpsbabel = false;
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--count N] [--no-gpsbabel]\n", argv[0]);
      return 2;
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  CollectingPresenter presenter;
  SetPresenter(&presenter);
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Initialize_ProtocolTable();
  for (auto code : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), code == "D108");
  for (auto code : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), code == "D202");
  Set_Waypoint_Record_Type();
  Set_Route_Record_Type();
  Initialize_Class_Tables();
  VeskVersionMajor = 1;

  QTemporaryDir dir;
  PreferenceDocumentFolder = dir.path().toStdString() + "/";

  for (int i = 0; i < count; ++i) WaypointArray.push_back(waypoint(i));
  WaypointCount = count;
  RouteArrayTransferProtocol = "A200";
  for (int row = 0; row < count; ++row) {
    if (row % 50 == 0) {
      RouteArray.AppendRow("ROUTE " + std::to_string(row / 50) + std::string(1, '\0'), "");
      ++RouteCount;
    } else {
      RouteArray.AppendRow("", WaypointArray[static_cast<std::size_t>(row)]);
    }
  }
  RouteRecordCount = count;

  std::printf("GPX export, median of %d runs\n", runs);
  Figures w = measure(runs, gpsbabel, PreferenceDocumentFolder, [] { Export_Waypoints(-1); }, false);
  print((std::to_string(count) + " D108 waypoints").c_str(), w, gpsbabel);
  Figures r = measure(runs, gpsbabel, PreferenceDocumentFolder, [] { Export_Routes(-1); }, true);
  print((std::to_string(count) + "-row route table (" + std::to_string(RouteCount) + " routes)").c_str(), r,
        gpsbabel);
  for (const std::string& text : presenter.Texts) std::printf("message: %s\n", text.c_str());
  return presenter.Texts.empty() ? 0 : 1;
}
