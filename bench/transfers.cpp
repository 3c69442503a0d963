// Wall and CPU time of whole transfers against the simulated receiver, ours
// beside a minimal stop-and-wait host's (the floor) and GPSBabel's.
//
//   build/bench/bench_transfers [--runs N] [--paced-runs N] [--waypoints N]
//       [--paced-waypoints N] [--no-gpsbabel] [--no-window] [--no-system-ports]
//       [--no-floor] [--only download|upload]
//
// The receiver is the vesk-sim program, run in a process of its own for every
// transfer, so that the CPU time measured here is this program's alone. Our
// transfers run in-process (Receive_Waypoints, Send_Waypoints) with the
// program's own waits (PreferenceWaitTime 30, reply wait base 300), the main
// window shown so that the progress bar is drawn, and the system's serial
// ports listed; GPSBabel runs as `gpsbabel -i garmin -f <pty> -o gpx -F
// /dev/null` and `gpsbabel -i gpx -f <file> -o garmin -F <pty>`. Every figure
// is the median of the runs.
//
// 1. Download of D108 waypoints on an unpaced pty: ours, the floor host's and
//    GPSBabel's, ours also without the identification's pause of
//    PreferenceWaitTime ticks, which neither of the others takes.
// 2. Upload of the same waypoints (ours from the loaded document, GPSBabel's
//    from a GPX file of them).
// 3. Both with one waypoint: the fixed cost of a transfer.
// 4. Download of fewer waypoints from a receiver paced at 9600 baud, in 1-byte
//    and in 16-byte writes: the wall time against the line's own time (every
//    byte both ways at 960 bytes/s plus the pause), and the CPU time of this
//    process as a share of the wall time.
#include "device/transfers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "platform/dialogs.h"
#include "platform/memory_block.h"
#include "platform/serial.h"
#include "records/class_tables.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "shell/window1.h"
#include "simulated_receiver.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Messages are collected, not shown: a transfer that fails must not block.
class CollectingPresenter : public vesk::DialogPresenter {
 public:
  std::vector<std::string> Texts;
  vesk::DialogAnswer ShowMessageDialog(const vesk::MessageDialog& d) override {
    Texts.push_back(d.Message);
    return vesk::DialogAnswer::Action;
  }
  std::optional<std::string> GetOpenFile(const vesk::FileDialogRequest&) override { return {}; }
  std::optional<std::string> GetSaveFile(const vesk::FileDialogRequest&) override { return {}; }
  std::optional<std::string> SelectFolder(const vesk::FileDialogRequest&) override { return {}; }
  bool Launch(const std::string&, std::function<void()>) override { return false; }
};

struct Options {
  int runs = 3;
  int pacedRuns = 1;
  int waypoints = 5000;
  int pacedWaypoints = 200;
  bool gpsbabel = true;
  bool window = true;       // the main window is shown, so the progress bar is drawn
  bool systemPorts = true;  // the system's serial ports are listed beside the simulator's
  bool floor = true;        // the minimal hosts run beside ours
  std::string only;         // "download" or "upload": that transfer alone (for profiling)
  std::string simPath = VESK_SIM_PATH;
  std::string gpsbabelPath = "gpsbabel";
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// User and system CPU time of this process so far.
std::pair<double, double> cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts a program with stdout and stderr going to the given descriptors
// (-1: inherited); returns its pid, or -1.
pid_t spawn(const std::vector<std::string>& args, int outFd, int errFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int waitExit(pid_t pid, rusage* usage = nullptr) {
  int status = 0;
  rusage ignored{};
  while (wait4(pid, &status, 0, usage ? usage : &ignored) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the simulator saw, from its --stats line and upload log.
struct LineStats {
  long hostBytes = 0, hostFrames = 0, receiverBytes = 0, receiverFrames = 0;
  int uploadAccepted = -1;
  bool uploadComplete = false;
};

// One vesk-sim process serving one transfer.
class SimProcess {
 public:
  SimProcess(const Options& o, const std::string& dir, std::vector<std::string> extra)
      : errPath_(dir + "/sim.err") {
    int out[2];
    if (pipe(out) != 0) return;
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {o.simPath, "--stats", "--routes", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = spawn(args, out[1], err);
    close(out[1]);
    close(err);
    out_ = fdopen(out[0], "r");
    char line[256] = {};
    if (pid_ > 0 && out_ && std::fgets(line, sizeof line, out_)) {
      path_ = line;
      while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) path_.pop_back();
    }
  }
  ~SimProcess() { Stop(); }

  const std::string& Path() const { return path_; }

  // Ends the simulator once the line has been quiet a moment, and reads its log.
  LineStats Stop() {
    LineStats s;
    if (pid_ <= 0) return s;
    usleep(100 * 1000);
    kill(pid_, SIGTERM);
    waitExit(pid_);
    pid_ = -1;
    if (out_) fclose(out_);
    out_ = nullptr;
    std::ifstream in(errPath_);
    std::string line;
    while (std::getline(in, line)) {
      std::sscanf(line.c_str(), "line: host %ld bytes in %ld frames, receiver %ld bytes in %ld frames",
                  &s.hostBytes, &s.hostFrames, &s.receiverBytes, &s.receiverFrames);
      int announced = 0, accepted = 0;
      if (std::sscanf(line.c_str(), "upload: announced %d, accepted %d", &announced, &accepted) == 2) {
        s.uploadAccepted = accepted;
        s.uploadComplete = line.find("incomplete") == std::string::npos;
      }
    }
    return s;
  }

 private:
  std::string errPath_;
  std::string path_;
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

void usePort(const Options& o, const std::string& path) {
  using namespace vesk;
  ClearTestSerialPorts();
  HideSystemSerialPorts(!o.systemPorts);
  AddTestSerialPort("sim", path);
  PreferencePort = SerialPortCount() - 1;
}

// The state that opening a D108 document of these waypoints leaves, ready to send everything.
void loadDocument(const std::vector<std::string>& records) {
  using namespace vesk;
  Initialize_ProtocolTable();
  ProtocolTable->SetValue("D108", true);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
  WaypointArrayRecordType = "D108";
  WaypointArray = records;
  WaypointCount = static_cast<int32_t>(records.size());
  WorkArray1 = WaypointArray;
  Window1().RadioButton3->setChecked(true);
}

struct Timing {
  double wall = 0;
  double cpu = 0;  // user + system
  double user = 0;
  LineStats line;
  bool ok = false;
};

Timing runOurs(const Options& o, const std::string& dir, const std::vector<std::string>& simArgs,
               const std::function<bool()>& transfer, CollectingPresenter& presenter) {
  SimProcess sim(o, dir, simArgs);
  Timing t;
  if (sim.Path().empty()) {
    std::fprintf(stderr, "vesk-sim did not start (%s)\n", o.simPath.c_str());
    return t;
  }
  usePort(o, sim.Path());
  presenter.Texts.clear();
  const auto [user0, system0] = cpuSeconds();
  const auto start = Clock::now();
  t.ok = transfer();
  t.wall = secondsSince(start);
  const auto [user1, system1] = cpuSeconds();
  t.user = user1 - user0;
  t.cpu = t.user + system1 - system0;
  t.line = sim.Stop();
  for (const std::string& m : presenter.Texts) std::fprintf(stderr, "message: %s\n", m.c_str());
  t.ok = t.ok && presenter.Texts.empty();
  return t;
}

Timing runGpsbabel(const Options& o, const std::string& dir, int n, std::vector<std::string> args,
                   bool upload) {
  SimProcess sim(o, dir, {"--waypoints", std::to_string(n)});
  Timing t;
  if (sim.Path().empty()) return t;
  for (std::string& a : args)
    if (a == "<pty>") a = sim.Path();
  args.insert(args.begin(), o.gpsbabelPath);
  const int devNull = open("/dev/null", O_WRONLY);
  const auto start = Clock::now();
  const pid_t pid = spawn(args, devNull, -1);
  rusage usage{};
  const int rc = pid > 0 ? waitExit(pid, &usage) : -1;
  t.wall = secondsSince(start);
  t.user = seconds(usage.ru_utime);
  t.cpu = t.user + seconds(usage.ru_stime);
  close(devNull);
  t.line = sim.Stop();
  t.ok = rc == 0 && (!upload || (t.line.uploadComplete && t.line.uploadAccepted == n));
  if (rc != 0) std::fprintf(stderr, "gpsbabel exited with %d\n", rc);
  return t;
}

// The floor: minimal stop-and-wait hosts, with blocking reads on the raw pty
// and nothing else (no identification, no window, no trace, no retry). Both
// hosts and ours share the simulator and the per-frame round trip over the
// pty, so their time is what the line and the receiver cost alone.
class FloorHost {
 public:
  explicit FloorHost(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~FloorHost() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }

  bool Send(uint8_t id, const std::string& data) {
    const std::string bytes = vesk::sim::EncodeFrame(id, data);
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Blocks until the next whole frame; false when the line fails.
  bool Next(vesk::sim::Frame& frame) {
    while (frames_.empty()) {
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      for (vesk::sim::Frame& f : parser_.Feed(std::string(buffer, static_cast<std::size_t>(n))))
        frames_.push_back(std::move(f));
    }
    frame = std::move(frames_.front());
    frames_.erase(frames_.begin());
    return true;
  }
  // One stop-and-wait step: the packet, then its Ack.
  bool Exchange(uint8_t id, const std::string& data) {
    vesk::sim::Frame ack;
    return Send(id, data) && Next(ack) && ack.id == 6 && !ack.data.empty() &&
           static_cast<uint8_t>(ack.data[0]) == id;
  }

 private:
  int fd_;
  vesk::sim::FrameParser parser_;
  std::vector<vesk::sim::Frame> frames_;
};

// L001/A010 packet numbers: command 10, Records 27, waypoint 35, Transfer Complete 12.
bool floorUpload(const std::string& path, const std::vector<std::string>& records) {
  FloorHost host(path);
  const std::size_t n = records.size();
  if (!host.Ok() || !host.Exchange(27, std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}))
    return false;
  for (const std::string& record : records)
    if (!host.Exchange(35, record)) return false;
  return host.Exchange(12, std::string("\x07\x00", 2));
}

// The command, then an Ack for every frame until Transfer Complete.
bool floorDownload(const std::string& path, int expected) {
  FloorHost host(path);
  if (!host.Ok() || !host.Send(10, std::string("\x07\x00", 2))) return false;
  int waypoints = 0;
  for (vesk::sim::Frame frame; host.Next(frame);) {
    if (frame.id == 6) continue;  // the Ack of the command
    if (!host.Send(6, std::string{static_cast<char>(frame.id), '\0'})) return false;
    if (frame.id == 35) ++waypoints;
    if (frame.id == 12) return waypoints == expected;
  }
  return false;
}

Timing runFloor(const Options& o, const std::string& dir, int n,
                const std::function<bool(const std::string&)>& host) {
  SimProcess sim(o, dir, {"--waypoints", std::to_string(n)});
  Timing t;
  if (sim.Path().empty()) return t;
  const auto [user0, system0] = cpuSeconds();
  const auto start = Clock::now();
  t.ok = host(sim.Path());
  t.wall = secondsSince(start);
  const auto [user1, system1] = cpuSeconds();
  t.user = user1 - user0;
  t.cpu = t.user + system1 - system0;
  t.line = sim.Stop();
  return t;
}

std::string gpxOf(const std::vector<std::string>& records) {
  std::ostringstream gpx;
  gpx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"bench_transfers\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  gpx.precision(9);
  for (const std::string& r : records) {
    const auto [lat, lon] = vesk::sim::WaypointPosition("D108", r);
    gpx << "<wpt lat=\"" << lat << "\" lon=\"" << lon << "\"><name>" << vesk::sim::WaypointName("D108", r)
        << "</name></wpt>\n";
  }
  gpx << "</gpx>\n";
  return gpx.str();
}

// The median of each figure; ok when every run was.
Timing medianOf(const std::vector<Timing>& runs) {
  std::vector<double> walls, cpus, users;
  Timing m;
  m.ok = !runs.empty();
  for (const Timing& t : runs) {
    m.ok = m.ok && t.ok;
    walls.push_back(t.wall);
    cpus.push_back(t.cpu);
    users.push_back(t.user);
    m.line = t.line;
  }
  if (runs.empty()) return m;
  m.wall = median(walls);
  m.cpu = median(cpus);
  m.user = median(users);
  return m;
}

Timing repeat(int runs, const std::function<Timing()>& once) {
  std::vector<Timing> all;
  for (int i = 0; i < runs; ++i) all.push_back(once());
  return medianOf(all);
}

// Runs ours, the floor host's and GPSBabel's in turn, so that all meet the
// same load on the machine, and prints the medians and the median of the
// runs' ratios, also with `pause` (the identification's prescribed pause,
// which neither the floor host nor GPSBabel takes) taken off ours.
void comparePair(const Options& o, const std::string& what, const std::function<Timing()>& oursOnce,
                 const std::function<Timing()>& floorOnce, const std::function<Timing()>& theirsOnce,
                 double pause) {
  std::vector<Timing> ours, floors, theirs;
  std::vector<double> toFloor, toFloorWithoutPause, ratios, ratiosWithoutPause;
  for (int i = 0; i < o.runs; ++i) {
    ours.push_back(oursOnce());
    if (o.floor) {
      floors.push_back(floorOnce());
      toFloor.push_back(ours.back().wall / floors.back().wall);
      toFloorWithoutPause.push_back((ours.back().wall - pause) / floors.back().wall);
    }
    if (!o.gpsbabel) continue;
    theirs.push_back(theirsOnce());
    ratios.push_back(ours.back().wall / theirs.back().wall);
    ratiosWithoutPause.push_back((ours.back().wall - pause) / theirs.back().wall);
  }
  const Timing a = medianOf(ours);
  std::printf("%-13s ours %6.3f s (cpu %5.3f s)%s", what.c_str(), a.wall, a.cpu, a.ok ? "" : " FAILED");
  if (o.floor) {
    const Timing f = medianOf(floors);
    std::printf("   floor %6.3f s (cpu %5.3f s)%s   ratio %5.2f   without the pause %5.2f", f.wall, f.cpu,
                f.ok ? "" : " FAILED", median(toFloor), median(toFloorWithoutPause));
  }
  if (o.gpsbabel) {
    const Timing b = medianOf(theirs);
    std::printf("   gpsbabel %6.3f s (cpu %5.3f s)%s   ratio %5.2f   without the pause %5.2f", b.wall, b.cpu,
                b.ok ? "" : " FAILED", median(ratios), median(ratiosWithoutPause));
  }
  std::printf("\n");
}

bool downloadAll() {
  return !vesk::Receive_Waypoints() &&
         vesk::WaypointCount == static_cast<int32_t>(vesk::WaypointArray.size());
}

// Downloads and uploads n waypoints, ours and GPSBabel's, and prints the figures.
void compare(const Options& o, const std::string& dir, int n, CollectingPresenter& presenter, double pause) {
  const std::vector<std::string> records = vesk::sim::MakeWaypoints(n, "D108");
  const std::string gpxPath = dir + "/waypoints.gpx";
  std::ofstream(gpxPath) << gpxOf(records);
  const std::vector<std::string> simArgs = {"--waypoints", std::to_string(n)};
  const std::string label = std::to_string(n);

  if (o.only != "upload")
    comparePair(
        o, "download " + label,
        [&] {
          Timing t = runOurs(o, dir, simArgs, downloadAll, presenter);
          t.ok = t.ok && vesk::WaypointCount == n;
          return t;
        },
        [&] { return runFloor(o, dir, n, [&](const std::string& path) { return floorDownload(path, n); }); },
        [&] {
          return runGpsbabel(o, dir, n, {"-i", "garmin", "-f", "<pty>", "-o", "gpx", "-F", "/dev/null"},
                             false);
        },
        pause);
  if (o.only != "download")
    comparePair(
        o, "upload " + label,
        [&] {
          Timing t = runOurs(
              o, dir, simArgs,
              [&] {
                loadDocument(records);
                return vesk::Send_Waypoints() == n;
              },
              presenter);
          t.ok = t.ok && t.line.uploadComplete && t.line.uploadAccepted == n;
          return t;
        },
        [&] {
          Timing t = runFloor(o, dir, n, [&](const std::string& path) { return floorUpload(path, records); });
          t.ok = t.ok && t.line.uploadComplete && t.line.uploadAccepted == n;
          return t;
        },
        [&] {
          return runGpsbabel(o, dir, n, {"-i", "gpx", "-f", gpxPath, "-o", "garmin", "-F", "<pty>"}, true);
        },
        pause);
  std::remove(gpxPath.c_str());
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--runs" && hasValue)
      o.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--paced-runs" && hasValue)
      o.pacedRuns = std::max(0, std::atoi(argv[++i]));
    else if (a == "--waypoints" && hasValue)
      o.waypoints = std::max(1, std::atoi(argv[++i]));
    else if (a == "--paced-waypoints" && hasValue)
      o.pacedWaypoints = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-gpsbabel")
      o.gpsbabel = false;
    else if (a == "--no-window")
      o.window = false;
    else if (a == "--no-system-ports")
      o.systemPorts = false;
    else if (a == "--no-floor")
      o.floor = false;
    else if (a == "--only" && hasValue)
      o.only = argv[++i];
    else if (a == "--sim" && hasValue)
      o.simPath = argv[++i];
    else if (a == "--gpsbabel" && hasValue)
      o.gpsbabelPath = argv[++i];
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--paced-runs N] [--waypoints N] [--paced-waypoints N] "
                 "[--no-gpsbabel] [--no-window] [--no-system-ports] [--no-floor] [--only download|upload] "
                 "[--sim PATH] [--gpsbabel PATH]\n",
                 argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  CollectingPresenter presenter;
  SetPresenter(&presenter);
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Initialize_ProtocolTable();
  PreferenceWaitTime = 30;
  SetReplyWaitBase(300);

  Window1();  // built before any timing
  if (o.window) Window1().show();
  application.processEvents();

  char dirTemplate[] = "/tmp/vesk-bench-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  // The pause ends on a tick and begins within one, so it lasts at least a
  // tick less than prescribed: that much is taken off ours, never more.
  const double pause = (PreferenceWaitTime - 1) / 60.0;

  std::printf(
      "D108 waypoints on an unpaced pty, median of %d runs; the prescribed pause is at least %.3f s\n",
      o.runs, pause);
  compare(o, dir, o.waypoints, presenter, pause);
  compare(o, dir, 1, presenter, pause);

  if (o.pacedRuns > 0) {
    std::printf("\n%d D108 waypoints, receiver paced at 9600 baud, median of %d runs\n", o.pacedWaypoints,
                o.pacedRuns);
    for (const int chunk : {1, 16}) {
      const std::vector<std::string> args = {"--waypoints", std::to_string(o.pacedWaypoints), "--pace",
                                             "--pace-chunk", std::to_string(chunk)};
      Timing t = repeat(o.pacedRuns, [&] {
        Timing r = runOurs(o, dir, args, downloadAll, presenter);
        r.ok = r.ok && WaypointCount == o.pacedWaypoints;
        return r;
      });
      const long bytes = t.line.hostBytes + t.line.receiverBytes;
      const double bound = bytes / 960.0 + pause;
      std::printf(
          "download, %2d-byte writes%s       wall %7.3f s   bound %7.3f s (%ld bytes, %ld frames, + %.3f s "
          "pause)   wall/bound %5.3f   cpu %6.3f s (user %5.3f s) = %5.2f %% of wall\n",
          chunk, t.ok ? "" : " (FAILED)", t.wall, bound, bytes, t.line.hostFrames + t.line.receiverFrames,
          pause, t.wall / bound, t.cpu, t.user, 100.0 * t.cpu / t.wall);
    }
  }
  std::remove((dir + "/sim.err").c_str());
  rmdir(dir.c_str());
  SetPresenter(nullptr);
  return 0;
}
