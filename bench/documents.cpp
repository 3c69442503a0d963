// Wall time of saving and opening large documents, the main window shown.
//
//   build/bench/bench_documents [--runs N]
//
// 1. A document of 65,535 D108 waypoints.
// 2. A document of one waypoint and 65,535 route rows (D202 headers, A201,
//    routes of 50 points with links between them).
// For each: Save_File (the whole file, written and named) and Open_File (read,
// both menus filled, row 0 chosen, the status line set), with the main window
// shown offscreen. Figures are medians of the runs (default 7).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/protocol_table.h"
#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "platform/dialogs.h"
#include "platform/memory_block.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "shell/app.h"
#include "shell/window1.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace vesk;

// Answers every save dialog with SavePath, so Save_File writes where the run chooses without a
// user. It offers no file to open and counts each message dialog, always choosing its action.
class SavingPresenter : public DialogPresenter {
 public:
  std::string SavePath;
  int Messages = 0;
  DialogAnswer ShowMessageDialog(const MessageDialog&) override {
    ++Messages;
    return DialogAnswer::Action;
  }
  std::optional<std::string> GetOpenFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> GetSaveFile(const FileDialogRequest&) override { return SavePath; }
  std::optional<std::string> SelectFolder(const FileDialogRequest&) override { return {}; }
  bool Launch(const std::string&, std::function<void()>) override { return false; }
};

constexpr int kRows = 65535;

// Sorts a copy and takes the element at size/2, the upper middle for an even count. With 7 runs
// that is index 3, and with 4 runs it is index 2; an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double seconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A D108 waypoint named and placed by its number.
std::string waypoint(int i) {
  // Copies the D108 template and writes lat at offset 24 and lon at offset 28 in native byte
  // order. The name is inserted at offset 48. For i = 1234: lat 234,000,000, lon 3,702,000, name
  // WP01234.
  std::string r = TemplateTable->Value("D108");
  size_t strings = 48;
  int32_t lat = static_cast<int32_t>((i % 1000) * 1000000), lon = static_cast<int32_t>(i * 3000);
  std::memcpy(r.data() + 24, &lat, 4);
  std::memcpy(r.data() + 28, &lon, 4);
  char name[16];
  std::snprintf(name, sizeof name, "WP%05d", i);
  return r.substr(0, strings) + name + r.substr(strings);
}

// Rebuilds the protocol table on each run so the waypoint and route record types are set again
// from a known state.
void useTypes(const std::string& waypointType) {
  Initialize_ProtocolTable();
  ProtocolTable->SetValue(waypointType, true);
  ProtocolTable->SetValue("D202", true);
  ProtocolTable->SetValue("A201", true);
  Set_Waypoint_Record_Type();
  Set_Route_Record_Type();
}

void waypointDocument() {
  WaypointArray.clear();
  for (int i = 0; i < kRows; ++i) WaypointArray.push_back(waypoint(i));
  WaypointCount = kRows;
  WaypointArrayRecordType = "D108";
  RouteArray.Clear();
  RouteCount = RouteRecordCount = 0;
}

// The point counter cycles 0..99. A 0 starts a route with a header, odd points are waypoints and
// even points are D210 links. 65,535 rows give 656 headers, at rows 0, 100, …, 65500.
void routeDocument() {
  WaypointArray.assign(1, waypoint(0));
  WaypointCount = 1;
  WaypointArrayRecordType = "D108";
  RouteArray.Clear();
  RouteCount = 0;
  std::string link = TemplateTable->Value("D210");
  int point = 0;
  for (int row = 0; row < kRows; ++row) {
    if (point == 0) {
      // The header is the route number after R, followed by a NUL byte.
      RouteArray.AppendRow("R" + std::to_string(RouteCount++) + std::string(1, '\0'), "");
    } else {
      // Odd points are waypoints named by their row, so WP00001 and WP00003 fall in the first
      // route.
      RouteArray.AppendRow("", point % 2 == 1 ? waypoint(row) : link);
    }
    point = point == 99 ? 0 : point + 1;  // 50 points and 49 links after the header
  }
  RouteRecordCount = RouteArray.RowCount();
  RouteArrayRecordType = "D202";
  RouteArrayTransferProtocol = "A201";
}

void run(const char* what, void (*make)(), SavingPresenter& presenter, const std::string& folder, int runs) {
  std::vector<double> saves, opens;
  for (int r = 0; r < runs; ++r) {
    // The types and document are rebuilt before each save, so every run saves the same content,
    // whatever the previous Open_File left behind.
    useTypes("D108");
    make();
    ChangeFlag = true;
    // Each run saves to its own file name, and the file is removed once it has been opened.
    presenter.SavePath = folder + "/bench" + std::to_string(r) + ".Vesk";
    saves.push_back(seconds([] {
      // A nonzero result stops the benchmark at once, so a failed save or open is never reported
      // as a time.
      if (Save_File()) std::abort();
    }));
    opens.push_back(seconds([&] {
      if (Open_File(presenter.SavePath)) std::abort();
    }));
    std::filesystem::remove(presenter.SavePath);
  }
  // The status line and both menu counts shown here are those left by the last run's Open_File.
  std::printf("%-44s  Save_File %7.3f s   Open_File %7.3f s   (%s; menus %d and %d rows)\n", what, median(saves),
              median(opens), Window1().Label5->text().toUtf8().constData(), Window1().PopupMenu2->count(),
              Window1().PopupMenu3->count());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  // The last argument 0 keeps any platform the caller already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  AppClass application(argc, argv);
  SavingPresenter presenter;
  SetPresenter(&presenter);
  QTemporaryDir folder;
  PreferenceDocumentFolder = folder.path().toStdString();
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Window1().show();
  std::printf("medians of %d runs\n", runs);
  run("65,535 D108 waypoints", waypointDocument, presenter, PreferenceDocumentFolder, runs);
  run("1 waypoint and 65,535 route rows (A201)", routeDocument, presenter, PreferenceDocumentFolder, runs);
  SetPresenter(nullptr);
  // Any message dialog during the runs makes the exit status 1.
  return presenter.Messages == 0 ? 0 : 1;
}
