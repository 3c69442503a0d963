// Keeps the simulated receiver honest: GPSBabel, an independent host of the
// Garmin protocol, downloads from it and must find what it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "simulated_receiver.h"

// Handed to posix_spawn so that gpsbabel starts with this process's environment.
extern char** environ;

namespace vesk {
namespace {

namespace fs = std::filesystem;
using namespace vesk::sim;

// Tries each PATH entry in order, an empty entry meaning the current folder, and returns the first
// executable match. With PATH unset it searches /usr/bin and /bin; with no match it returns an
// empty string, which SetUp turns into a skip.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path p = fs::path(dir.empty() ? "." : dir) / program;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return "";
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs gpsbabel with `args`; its stderr goes to `log`. Returns the exit status,
// or -1 when it had to be killed after the time-out.
int RunGpsBabel(const std::string& exe, const std::vector<std::string>& args, const fs::path& log) {
  // The argv pointers point into the strings of all, so all must stay alive across posix_spawn;
  // the array ends with the null pointer the exec family expects.
  std::vector<char*> argv;
  std::vector<std::string> all = {exe};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output goes to /dev/null and standard error to the log, truncated on
  // each run and readable only by its owner.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Return codes keep the failures apart: -2 the spawn failed, -1 the time-out kill, -3 the
  // program ended without a normal exit, such as by a signal; otherwise its exit status.
  if (rc != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  // Polls every 20 ms without blocking; past the 60-second deadline the child is killed and then
  // reaped with a blocking wait.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

struct GpxPoint {
  std::string name;
  double lat = 0, lon = 0;
};

// The text of attribute `name` inside the tag that starts at `tag`.
std::string Attribute(const std::string& xml, size_t tag, const std::string& name) {
  // The attribute counts only if it starts before the tag's closing '>', so one from a later tag
  // is not taken. from skips the space, the name, '=' and the quote: for lat it lands 6 characters
  // after at.
  const size_t close = xml.find('>', tag);
  const size_t at = xml.find(" " + name + "=\"", tag);
  if (at == std::string::npos || at > close) return "";
  const size_t from = at + name.size() + 3;
  return xml.substr(from, xml.find('"', from) - from);
}

// The points of one element kind ("wpt" or "rtept") in GPSBabel's output.
std::vector<GpxPoint> PointsOf(const std::string& gpx, const std::string& element) {
  std::vector<GpxPoint> out;
  // Searching for '<' + element + ' ' finds only opening tags with attributes, never the closing
  // tag, and each search resumes one character past the previous hit.
  for (size_t at = gpx.find("<" + element + " "); at != std::string::npos;
       at = gpx.find("<" + element + " ", at + 1)) {
    const size_t end = gpx.find("</" + element + ">", at);
    const size_t name = gpx.find("<name>", at);
    GpxPoint p;
    // A name is taken only when it lies before this element's closing tag, otherwise the point
    // keeps an empty name; 6 is the length of "<name>".
    if (name != std::string::npos && name < end)
      p.name = gpx.substr(name + 6, gpx.find("</name>", name) - name - 6);
    // A missing lat or lon gives an empty string, on which std::stod throws and so fails the test.
    p.lat = std::stod(Attribute(gpx, at, "lat"));
    p.lon = std::stod(Attribute(gpx, at, "lon"));
    out.push_back(p);
  }
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One receiver set-up for the waypoint download: product ID and software version, whether it
// announces a protocol list, its link and command protocols, its waypoint data type and whether it
// paces its output.
struct BabelCase {
  const char* label;
  uint16_t product;
  int16_t version;
  bool capability_list;
  Link link;
  Command command;
  const char* wpt_type;
  bool paced = false;
};

void PrintTo(const BabelCase& c, std::ostream* os) { *os << c.label; }

class GpsBabelSimTest : public ::testing::TestWithParam<BabelCase> {
 protected:
  // mkdtemp rewrites the XXXXXX in place, hence the writable buffer; without gpsbabel the test is
  // skipped and dir_ stays empty.
  void SetUp() override {
    exe_ = FindOnPath("gpsbabel");
    if (exe_.empty()) GTEST_SKIP() << "gpsbabel is not installed: the simulator is not checked against it";
    std::string templ = (fs::path("/tmp") / "vesk-babel-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // Only what the tests wrote, then the (then empty) folder itself.
    if (dir_.empty()) return;
    std::error_code ec;
    // Errors go into ec, so a file a test never wrote is passed over silently, and removing the
    // folder quietly fails if anything else is left in it.
    for (const char* f : {"in.gpx", "out.gpx", "gpsbabel.log"}) fs::remove(dir_ / f, ec);
    fs::remove(dir_, ec);
  }

  // Downloads with gpsbabel (extra args such as "-r") and returns the GPX.
  std::string Download(SimulatedReceiver& gps, const std::vector<std::string>& extra) {
    // The caller's extra arguments come first, then garmin input from the simulator's
    // pseudo-terminal and GPX output to out.gpx. A non-zero exit fails the test with the log, yet
    // the output, possibly empty, is still returned.
    std::vector<std::string> args = extra;
    const fs::path out = dir_ / "out.gpx";
    const fs::path log = dir_ / "gpsbabel.log";
    for (const std::string& a : {std::string("-i"), std::string("garmin"), std::string("-f"), gps.SlavePath(),
                                 std::string("-o"), std::string("gpx"), std::string("-F"), out.string()})
      args.push_back(a);
    const int rc = RunGpsBabel(exe_, args, log);
    EXPECT_EQ(rc, 0) << "gpsbabel said: " << ReadFile(log);
    return ReadFile(out);
  }

  std::string exe_;
  fs::path dir_;
};

TEST_P(GpsBabelSimTest, DownloadsTheWaypointsWithTheirNamesAndPositions) {
  const BabelCase& c = GetParam();
  ReceiverConfig cfg;
  cfg.product_id = c.product;
  cfg.software_version = c.version;
  cfg.link = c.link;
  cfg.command = c.command;
  cfg.pace_9600 = c.paced;
  if (c.capability_list)
    cfg.protocols = StandardProtocols(c.wpt_type, "D202", "A201", c.link == Link::L001 ? "L001" : "L002",
                                      c.command == Command::A010 ? "A010" : "A011");
  // Positions on both hemispheres, and a name and a position holding a DLE byte
  // (16) so that the stuffing is exercised.
  cfg.waypoints = {MakeWaypoint(c.wpt_type, "ALPHA", 47.376887, 8.541694, "first"),
                   MakeWaypoint(c.wpt_type, "BRAVO", -33.856784, 151.215297, "second"),
                   MakeWaypoint(c.wpt_type, "DLE\x10X", SemicirclesToDegrees(0x10101010), -0.0001)};
  SimulatedReceiver gps(cfg);
  ASSERT_TRUE(gps.Start());

  const std::vector<GpxPoint> got = PointsOf(Download(gps, {}), "wpt");
  ASSERT_EQ(got.size(), cfg.waypoints.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string name = WaypointName(c.wpt_type, cfg.waypoints[i]);
    // The expected name and position are read back from each configured record with its data
    // type's helpers, not taken from the literals above.
    const auto [lat, lon] = WaypointPosition(c.wpt_type, cfg.waypoints[i]);
    // GPSBabel keeps the NUL-ended name of D105 and D106 where its GPX writer
    // does not look; a name with a DLE byte is not printable.
    const bool comparable = std::string(c.wpt_type) != "D105" && std::string(c.wpt_type) != "D106";
    if (comparable && name.find('\x10') == std::string::npos) {
      EXPECT_EQ(Trimmed(got[i].name), name) << i;
    }
    EXPECT_NEAR(got[i].lat, lat, 1e-6) << i;
    EXPECT_NEAR(got[i].lon, lon, 1e-6) << i;
  }
  EXPECT_GE(gps.CompletedTransfers(), 1);
}

// The name generator uses each label, so every case shows under its own name in the results; the
// Fallback cases announce no protocol list.
INSTANTIATE_TEST_SUITE_P(
    Receivers, GpsBabelSimTest,
    ::testing::Values(BabelCase{"CapabilityListD108", 1000, 300, true, Link::L001, Command::A010, "D108"},
                      BabelCase{"CapabilityListD110L002", 1001, 300, true, Link::L002, Command::A011, "D110"},
                      BabelCase{"PacedD108", 1000, 300, true, Link::L001, Command::A010, "D108", true},
                      BabelCase{"CapabilityListD105", 1000, 300, true, Link::L001, Command::A010, "D105"},
                      BabelCase{"CapabilityListD106", 1000, 300, true, Link::L001, Command::A010, "D106"},
                      BabelCase{"CapabilityListD107", 1000, 300, true, Link::L001, Command::A010, "D107"},
                      BabelCase{"CapabilityListD109", 1000, 300, true, Link::L001, Command::A010, "D109"},
                      BabelCase{"FallbackD100", 7, 100, false, Link::L001, Command::A010, "D100"},
                      BabelCase{"FallbackD101", 29, 399, false, Link::L001, Command::A010, "D101"},
                      BabelCase{"FallbackD102", 29, 400, false, Link::L001, Command::A010, "D102"},
                      BabelCase{"FallbackD103", 73, 200, false, Link::L001, Command::A010, "D103"},
                      BabelCase{"FallbackD104", 72, 200, false, Link::L001, Command::A010, "D104"},
                      BabelCase{"FallbackD150L002", 20, 200, false, Link::L002, Command::A011, "D150"},
                      BabelCase{"FallbackD151", 15, 200, false, Link::L001, Command::A010, "D151"},
                      BabelCase{"FallbackD152", 22, 200, false, Link::L001, Command::A010, "D152"},
                      BabelCase{"FallbackD154", 48, 200, false, Link::L001, Command::A010, "D154"},
                      BabelCase{"FallbackD155", 71, 200, false, Link::L001, Command::A010, "D155"}),
    [](const ::testing::TestParamInfo<BabelCase>& info) { return std::string(info.param.label); });

// Routes under A201 (links between the waypoints) and A200 (fallback, D201).
TEST_F(GpsBabelSimTest, DownloadsRoutesUnderBothRouteProtocols) {
  struct RouteCase {
    bool list;
    uint16_t product;
    const char* wpt;
    const char* hdr;
    const char* protocol;
  };
  // The first receiver announces its protocols; the second announces none, with D100 waypoints and
  // D201 headers under A200.
  for (const RouteCase& c :
       {RouteCase{true, 1000, "D108", "D202", "A201"}, RouteCase{false, 31, "D100", "D201", "A200"}}) {
    SCOPED_TRACE(c.protocol);
    ReceiverConfig cfg;
    cfg.product_id = c.product;
    if (c.list) cfg.protocols = StandardProtocols(c.wpt, c.hdr, c.protocol);
    cfg.routes = MakeRoutes(2, 3, c.wpt, c.hdr, c.protocol);
    SimulatedReceiver gps(cfg);
    ASSERT_TRUE(gps.Start());
    const std::string gpx = Download(gps, {"-r"});
    const std::vector<GpxPoint> points = PointsOf(gpx, "rtept");
    std::vector<std::string> expected;
    // Only waypoint items become expected names, so route headers and links are skipped, matching
    // the rtept points one for one and in order.
    for (const RouteItem& item : cfg.routes)
      if (item.kind == RouteItem::Kind::Waypoint) expected.push_back(WaypointName(c.wpt, item.record));
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(Trimmed(points[i].name), expected[i]);
    EXPECT_NE(gpx.find("ROUTE 2"), std::string::npos);
  }
}

// The receiver's side of an upload: GPSBabel sends waypoints, then a route,
// and the simulator must log what it sent, in the receiver's types.
TEST_F(GpsBabelSimTest, UploadsAreLoggedAsSent) {
  // The input holds two waypoints and one route, TRIP, of two points.
  const fs::path in = dir_ / "in.gpx";
  std::ofstream(in) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                       "<wpt lat=\"47.5\" lon=\"8.25\"><name>ALPHA</name></wpt>\n"
                       "<wpt lat=\"-33.25\" lon=\"151.125\"><name>BRAVO</name></wpt>\n"
                       "<rte><name>TRIP</name>"
                       "<rtept lat=\"1.5\" lon=\"2.5\"><name>P1</name></rtept>"
                       "<rtept lat=\"3.5\" lon=\"4.5\"><name>P2</name></rtept></rte>\n"
                       "</gpx>\n";
  ReceiverConfig cfg;
  cfg.protocols = StandardProtocols("D108", "D202", "A201");
  SimulatedReceiver gps(cfg);
  ASSERT_TRUE(gps.Start());
  const fs::path log = dir_ / "gpsbabel.log";
  // Waypoints (-w) and routes (-r) go up in two separate runs against the same running simulator,
  // each run truncating and reusing the one log file.
  for (const char* what : {"-w", "-r"}) {
    EXPECT_EQ(
        RunGpsBabel(exe_, {what, "-i", "gpx", "-f", in.string(), "-o", "garmin", "-F", gps.SlavePath()}, log),
        0)
        << ReadFile(log);
  }
  // Both runs must count as completed transfers before the uploads are read; 5000 is the wait
  // limit handed to the simulator.
  ASSERT_TRUE(gps.WaitForCompletedTransfers(2, 5000));
  const std::vector<Upload> ups = gps.Uploads();
  ASSERT_EQ(ups.size(), 2u);

  const std::vector<std::string> wpts = ups[0].Waypoints(Link::L001);
  EXPECT_EQ(ups[0].announced, 2);
  EXPECT_TRUE(ups[0].complete);
  ASSERT_EQ(wpts.size(), 2u);
  EXPECT_EQ(WaypointName("D108", wpts[0]), "ALPHA");
  EXPECT_EQ(WaypointName("D108", wpts[1]), "BRAVO");
  EXPECT_NEAR(WaypointPosition("D108", wpts[1]).first, -33.25, 1e-6);
  EXPECT_NEAR(WaypointPosition("D108", wpts[1]).second, 151.125, 1e-6);

  const std::vector<RouteItem> items = ups[1].RouteItems(Link::L001);
  // Four items: the header, P1, the link between the two points, and P2.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(ups[1].announced, 4);
  // The header record is compared byte for byte: the name followed by a NUL byte.
  EXPECT_EQ(items[0], (RouteItem{RouteItem::Kind::Header, std::string("TRIP") + '\0'}));
  EXPECT_EQ(items[1].kind, RouteItem::Kind::Waypoint);
  EXPECT_EQ(WaypointName("D108", items[1].record), "P1");
  EXPECT_EQ(items[2].kind, RouteItem::Kind::Link);
  EXPECT_EQ(WaypointName("D108", items[3].record), "P2");
  EXPECT_NEAR(WaypointPosition("D108", items[3].record).first, 3.5, 1e-6);
}

}  // namespace
}  // namespace vesk
