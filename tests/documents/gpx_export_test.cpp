/*
 * Tests the GPX export of waypoints and routes from the record tables: the exact lines written,
 * the file name taken from the record's name, the status line and messages, and what happens when
 * the folder is missing or unwritable or a write fails. Each test uses the GpxTest fixture, which
 * builds records from Wpt values and, when xmllint and gpsbabel are at hand, checks every written
 * file against the schema and reads its points back. Export_Waypoints and Export_Routes take an
 * index, or -1 for every record.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "documents/gpx_export.h"
#include "documents/preference_state.h"
#include "gpx_fixture.h"
#include "records/module_state.h"

namespace vesk {
namespace {

using test::GpxTest;
using test::Lines;
using test::Nul;
using test::Wpt;

// Waypoint files declare the gpxx namespace that the depth extension needs, and route files do
// not; the creator spells the version the fixture sets.
const std::string kWaypointHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Vesk 2.3.4\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n";
const std::string kRouteHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Vesk 2.3.4\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

const Wpt kAbc{"ABC", 47.60621, -122.33207, 12.5f, "", std::nullopt};

// The lines of the one waypoint of a one-waypoint file.
std::string waypointBody(const std::string& text) {
  std::string lines = Lines(text);
  // rfind at position 0 tests that the text starts with the head; the substr start is clamped, so
  // a text shorter than the head gives an empty body instead of throwing.
  EXPECT_EQ(lines.rfind(kWaypointHead, 0), 0u) << lines;
  return lines.substr(std::min(lines.size(), kWaypointHead.size()));
}

TEST_F(GpxTest, OneWaypointMakesTheFileOfItsNameWithCrLinesAndFreeSuffixes) {
  AddWaypoint(kAbc);
  Export_Waypoints(0);
  std::string text = Read("ABC.gpx");
  EXPECT_EQ(text.find('\n'), std::string::npos) << "lines end with CR alone";
  EXPECT_EQ(Lines(text), kWaypointHead +
                             "<wpt lat=\"47.606210\" lon=\"-122.332070\">\n"
                             "<ele>12.50</ele>\n"
                             "<name>ABC</name>\n"
                             "</wpt>\n"
                             "</gpx>\n");
  EXPECT_EQ(Status(), "Waypoint exported to ABC.gpx");
  EXPECT_EQ(StatusText, "") << "the standing text stays as it was";
  // Each further export of the same record takes the next free suffix, and none writes over
  // ABC.gpx.
  Export_Waypoints(0);
  EXPECT_EQ(Status(), "Waypoint exported to ABC-1.gpx");
  Export_Waypoints(0);
  EXPECT_EQ(Status(), "Waypoint exported to ABC-2.gpx");
  EXPECT_EQ(GpxFiles(), (std::vector<std::string>{"ABC-1.gpx", "ABC-2.gpx", "ABC.gpx"}));
  EXPECT_EQ(Read("ABC-2.gpx"), text);
  EXPECT_TRUE(Messages().empty());
  ExpectWaypointsReadBack("ABC.gpx", {kAbc});
}

TEST_F(GpxTest, AllWaypointsGoToWaypointsGpxAndTheStatusLineCountsThem) {
  AddWaypoint(kAbc);
  Export_Waypoints(-1);
  EXPECT_EQ(Status(), "1 waypoint exported to Waypoints.gpx");
  // DEF has no elevation, and GHI has elevation 0 and depth 2, so the all-waypoints file mixes
  // present and absent optional fields.
  const std::vector<Wpt> more{{"DEF", -33.8688, 151.2093, std::nullopt, "HARBOUR", std::nullopt},
                              {"GHI", 0, 0, 0.0f, "", 2.0f}};
  for (const Wpt& w : more) AddWaypoint(w);
  Export_Waypoints(-1);
  EXPECT_EQ(Status(), "3 waypoints exported to Waypoints-1.gpx");
  ExpectWaypointsReadBack("Waypoints.gpx", {kAbc});
  ExpectWaypointsReadBack("Waypoints-1.gpx", {kAbc, more[0], more[1]});
}

TEST_F(GpxTest, ElevationCommentAndDepthLinesFollowTheRecord) {
  struct Case {
    const char* Layout;
    Wpt W;
    std::string Body;  // the lines after the wpt line
  };
  const Case cases[] = {
      {"D108", {"NEG", 1, 2, -3.25f, "", std::nullopt}, "<ele>-3.25</ele>\n<name>NEG</name>\n</wpt>\n"},
      {"D108", {"ZERO", 1, 2, 0.0f, "", std::nullopt}, "<ele>0.00</ele>\n<name>ZERO</name>\n</wpt>\n"},
      {"D108", {"NONE", 1, 2, std::nullopt, "   ", std::nullopt}, "<name>NONE</name>\n</wpt>\n"},
      {"D108",
       {"DEEP", 1, 2, std::nullopt, "A COMMENT", 5.5f},
       "<name>DEEP</name>\n<cmt>A COMMENT</cmt>\n<extensions>\n<gpxx:WaypointExtension>\n"
       "<gpxx:Depth>5.50</gpxx:Depth>\n</gpxx:WaypointExtension>\n</extensions>\n</wpt>\n"},
      {"D109", {"D109", 1, 2, 100.0f, "", -1.0f},
       "<ele>100.00</ele>\n<name>D109</name>\n<extensions>\n<gpxx:WaypointExtension>\n"
       "<gpxx:Depth>-1.00</gpxx:Depth>\n</gpxx:WaypointExtension>\n</extensions>\n</wpt>\n"},
      // Fixed layout without elevation or depth.
      {"D100", {"FIXED", 1, 2, std::nullopt, "NEAR", std::nullopt},
       "<name>FIXED</name>\n<cmt>NEAR</cmt>\n</wpt>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W.Name);
    // Each case selects its record layout, so the layout decides which optional fields exist: D100
    // has no elevation or depth, and a comment of only spaces writes no cmt line.
    test::SelectWaypointType(c.Layout);
    WaypointArray.clear();
    AddWaypoint(c.W);
    Export_Waypoints(0);
    std::string body = waypointBody(Read(c.W.Name + ".gpx"));
    // Latitude is written zero-padded to two integer digits and longitude to three, with six
    // decimals: 1 gives 01.000000 and 2 gives 002.000000.
    EXPECT_EQ(body, "<wpt lat=\"01.000000\" lon=\"002.000000\">\n" + c.Body + "</gpx>\n");
    Wpt expected = c.W;
    if (c.W.Comment == "   ") expected.ReadComment = "";  // trimmed by the reader
    ExpectWaypointsReadBack(c.W.Name + ".gpx", {expected});
  }
}

TEST_F(GpxTest, NamesAreXmlTextAndFileNamesStayInTheFolder) {
  struct Case {
    std::string Name;      // record bytes
    std::string NameLine;  // in the file
    std::string FileName;
    std::string ReadName;  // by GPSBabel
  };
  // Slashes and a leading dot become underscores in the file name only, and the XML keeps the name
  // as it is; control characters are dropped from the XML but kept in the file name; an empty name
  // gives the kind's name.
  const Case cases[] = {
      {"A&B<C>\"D'", "<name>A&amp;B&lt;C&gt;&quot;D'</name>", "A&B<C>\"D'.gpx", "A&B<C>\"D'"},
      {"Caf\xE9 \xC4", "<name>Caf\xC3\xA9 \xC3\x84</name>", "Caf\xC3\xA9 \xC3\x84.gpx", "Caf\xC3\xA9 \xC3\x84"},
      {"Z\xC3\xBCrich", "<name>Z\xC3\xBCrich</name>", "Z\xC3\xBCrich.gpx", "Z\xC3\xBCrich"},
      {"N/S", "<name>N/S</name>", "N_S.gpx", "N/S"},
      {"../UP", "<name>../UP</name>", "_._UP.gpx", "../UP"},
      // A leading "." would hide the file from a file manager.
      {".dot", "<name>.dot</name>", "_dot.gpx", ".dot"},
      {".", "<name>.</name>", "_.gpx", "."},
      {"A\x01" "B\x1F" "C", "<name>ABC</name>", "A\x01" "B\x1F" "C.gpx", "ABC"},
      {"", "<name></name>", "Waypoint.gpx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FileName);
    WaypointArray.clear();
    // The comment repeats the name in parentheses with an ampersand, so escaping is checked in cmt
    // as well as in name.
    Wpt w{c.Name, 10, 20, std::nullopt, "(" + c.Name + ") & more", std::nullopt};
    w.ReadName = c.ReadName;
    AddWaypoint(w);
    Export_Waypoints(0);
    EXPECT_EQ(Status(), "Waypoint exported to " + c.FileName);
    std::string body = waypointBody(Read(c.FileName));
    EXPECT_NE(body.find(c.NameLine + "\n"), std::string::npos) << body;
    w.ReadComment = "(" + c.ReadName + ") & more";
    ExpectWaypointsReadBack(c.FileName, {w});
  }
  EXPECT_TRUE(Messages().empty());
  // Checks that the dot-dot name made no file outside the document folder.
  EXPECT_FALSE(std::filesystem::exists(Folder() + "../UP.gpx"));
  for (const std::string& name : GpxFiles()) EXPECT_NE(name.front(), '.') << "a hidden file: " << name;
}

// A byte-order mark alone shows as nothing: the file takes the kind's name,
// not ".gpx".
TEST_F(GpxTest, ANameThatShowsAsNothingGivesTheKindsFileName) {
  AddWaypoint({"\xEF\xBB\xBF", 10, 20, std::nullopt, "", std::nullopt});
  Export_Waypoints(0);
  EXPECT_EQ(Status(), "Waypoint exported to Waypoint.gpx");
  EXPECT_TRUE(std::filesystem::exists(Folder() + "Waypoint.gpx"));
  EXPECT_TRUE(Messages().empty());
}

const Wpt kP1{"P1", 1, 1, std::nullopt, "", std::nullopt};
const Wpt kP2{"P2", 2, -2, std::nullopt, "", std::nullopt};
const Wpt kP3{"P3", -3, 3, std::nullopt, "", std::nullopt};

std::string pointLines(const std::string& lat, const std::string& lon, const std::string& name) {
  return "<rtept lat=\"" + lat + "\" lon=\"" + lon + "\">\n<name>" + name + "</name>\n</rtept>\n";
}

TEST_F(GpxTest, ANumberedRouteIsNamedByItsNumber) {
  test::SelectRouteType("D201");
  // The header is padded with spaces to 21 bytes; its leading number names the route and its file,
  // and the text after it, with the padding trimmed, becomes cmt.
  std::string header = test::Bytes("07") + "TO THE LAKE";
  header.resize(21, ' ');
  AddRoute(header, {kP1, kP2});
  Export_Routes(0);
  EXPECT_EQ(Status(), "Route exported to 7.gpx");
  EXPECT_EQ(Lines(Read("7.gpx")), kRouteHead + "<rte>\n<name>7</name>\n<cmt>TO THE LAKE</cmt>\n" +
                                      pointLines("01.000000", "001.000000", "P1") +
                                      pointLines("02.000000", "-002.000000", "P2") + "</rte>\n</gpx>\n");
  ExpectRoutePointsReadBack("7.gpx", {kP1, kP2});
}

TEST_F(GpxTest, LinkRowsOfA201ArePassedOver) {
  RouteArrayTransferProtocol = "A201";
  // With links true, AddRoute puts a D210 link row between points; under A201 the export skips
  // those rows, so only three rtept elements remain.
  AddRoute(Nul("LINKED"), {kP1, kP2, kP3}, true);
  Export_Routes(0);
  std::string text = Lines(Read("LINKED.gpx"));
  EXPECT_NE(text.find(pointLines("01.000000", "001.000000", "P1") + pointLines("02.000000", "-002.000000", "P2") +
                      pointLines("-03.000000", "003.000000", "P3") + "</rte>"),
            std::string::npos)
      << text;
  ExpectRoutePointsReadBack("LINKED.gpx", {kP1, kP2, kP3});
}

TEST_F(GpxTest, OneRouteTakesTheRowsUpToTheNextHeader) {
  AddRoute(Nul("FIRST"), {kP1});
  AddRoute(Nul("MIDDLE"), {kP2, kP3});
  AddRoute(Nul("LAST"), {kP1});
  // Export_Routes takes a header row, not a route number: FIRST takes rows 0 and 1, so MIDDLE
  // starts at row 2 and LAST at row 5.
  Export_Routes(2);
  EXPECT_EQ(Status(), "Route exported to MIDDLE.gpx");
  EXPECT_EQ(Lines(Read("MIDDLE.gpx")), kRouteHead + "<rte>\n<name>MIDDLE</name>\n" +
                                           pointLines("02.000000", "-002.000000", "P2") +
                                           pointLines("-03.000000", "003.000000", "P3") + "</rte>\n</gpx>\n");
  ExpectRoutePointsReadBack("MIDDLE.gpx", {kP2, kP3});
  Export_Routes(5);  // the last route, up to the end of the table
  ExpectRoutePointsReadBack("LAST.gpx", {kP1});
}

TEST_F(GpxTest, ARouteNameWithALeadingDotGivesAFileThatIsNotHidden) {
  AddRoute(Nul(".TRIP"), {kP1});
  Export_Routes(0);
  EXPECT_EQ(Status(), "Route exported to _TRIP.gpx");
  ExpectRoutePointsReadBack("_TRIP.gpx", {kP1});
}

TEST_F(GpxTest, AllRoutesMakeOneRteEachInTableOrder) {
  AddRoute(Nul("R&1"), {kP1, kP2});
  // A route without points still gets an rte with its name, and an empty name gives an empty name
  // element rather than none.
  AddRoute(Nul("EMPTY"), {});
  AddRoute(Nul(""), {kP3});
  Export_Routes(-1);
  EXPECT_EQ(Status(), "3 routes exported to Routes.gpx");
  EXPECT_EQ(Lines(Read("Routes.gpx")),
            kRouteHead + "<rte>\n<name>R&amp;1</name>\n" + pointLines("01.000000", "001.000000", "P1") +
                pointLines("02.000000", "-002.000000", "P2") + "</rte>\n<rte>\n<name>EMPTY</name>\n" +
                "</rte>\n<rte>\n<name></name>\n" + pointLines("-03.000000", "003.000000", "P3") +
                "</rte>\n</gpx>\n");
  ExpectRoutePointsReadBack("Routes.gpx", {kP1, kP2, kP3});
  RouteCount = 1;
  // Row 4 is the header of the unnamed route, so its file takes the kind's name, Route.gpx.
  Export_Routes(4);
  EXPECT_EQ(Status(), "Route exported to Route.gpx") << "a route without a name";
}

TEST_F(GpxTest, AMissingFolderIsReportedAndNothingIsWritten) {
  AddWaypoint(kAbc);
  { std::ofstream(Folder() + "plain") << "not a folder"; }
  // Foreign lists files that the test made itself, so TearDown does not validate them as exports.
  Foreign.insert("plain");
  // A missing folder, a path that is a plain file and an empty setting each give the same message
  // naming the folder, and nothing else is written.
  for (const std::string& folder : {Folder() + "gone/", Folder() + "plain/", std::string()}) {
    presenter.Messages.clear();
    PreferenceDocumentFolder = folder;
    Export_Waypoints(0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Vesk is unable to access the " + folder + " folder."});
  }
  EXPECT_EQ(Status(), "standing");
  EXPECT_EQ(GpxFiles(), std::vector<std::string>{"plain"});
}

// A folder this process cannot create files in: read-only for an ordinary
// user; root writes anywhere, so there a file system that takes no files.
std::optional<std::string> unwritableFolder(const std::string& mine) {
  std::string folder = mine + "locked/";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0555);
  // The locked folder is tried first; if the probe can still be created there, as it can for root,
  // /sys/ is tried next, and any probe that was made is removed.
  for (const std::string& candidate : {folder, std::string("/sys/")}) {
    std::string probe = candidate + "vesk-probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // A failed open only counts when the candidate exists as a directory, so a system without
    // /sys/ skips the test instead.
    if (fd < 0 && std::filesystem::is_directory(candidate)) return candidate;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  return std::nullopt;
}

TEST_F(GpxTest, AFolderThatTakesNoFileIsReported) {
  std::optional<std::string> folder = unwritableFolder(Folder());
  if (!folder) GTEST_SKIP() << "no folder here refuses new files to this user";
  PreferenceDocumentFolder = *folder;
  AddWaypoint(kAbc);
  Export_Waypoints(0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Vesk was unable to write to the file ABC.gpx."});
  EXPECT_EQ(Status(), "standing");
  EXPECT_FALSE(std::filesystem::exists(*folder + "ABC.gpx"));
  ::chmod((Folder() + "locked").c_str(), 0755);
  Foreign.insert("locked");
}

// Files of this process may not grow past limit bytes while it lives.
struct FileSizeLimit {
  rlimit Old{};
  sighandler_t OldSignal;
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit lower = Old;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    lower.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lower);
    OldSignal = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    signal(SIGXFSZ, OldSignal);
  }
};

TEST_F(GpxTest, AWriteErrorIsReportedAndLeavesNoFileUnderTheName) {
  // Fifty waypoints make a file larger than the 1000-byte limit, so the write fails partway
  // through.
  for (int i = 0; i < 50; ++i) AddWaypoint(kAbc);
  {
    FileSizeLimit limit(1000);
    Export_Waypoints(-1);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{"An error occurred while writing Waypoints.gpx."});
  EXPECT_EQ(Status(), "standing");
  // The partly written file is removed, so nothing remains under Waypoints.gpx or under any other
  // name.
  EXPECT_TRUE(GpxFiles().empty()) << "no half-written file";
}

TEST_F(GpxTest, NothingIsEverWrittenOverAndANameTakenMeanwhileGivesTheNextSuffix) {
  {
    QFile other(QString::fromStdString(Folder() + "ABC.gpx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
  }
  // ABC-1.gpx is a dangling symlink; the export has to treat it as taken and must not create its
  // target.
  std::filesystem::create_symlink(Folder() + "nowhere", Folder() + "ABC-1.gpx");
  Foreign = {"ABC.gpx", "ABC-1.gpx", "ABC-2.gpx"};
  // ABC-2 is free when looked at, then taken before the export names its file.
  SetGpxNamingHookForTesting([&](const std::string& path) {
    if (path == Folder() + "ABC-2.gpx") {
      QFile late(QString::fromStdString(path));
      ASSERT_TRUE(late.open(QIODevice::NewOnly | QIODevice::WriteOnly));
    }
  });
  AddWaypoint(kAbc);
  Export_Waypoints(0);
  SetGpxNamingHookForTesting(nullptr);
  EXPECT_EQ(Status(), "Waypoint exported to ABC-3.gpx");
  EXPECT_EQ(Read("ABC.gpx"), "someone else's");
  EXPECT_EQ(Read("ABC-2.gpx"), "");
  EXPECT_FALSE(std::filesystem::exists(Folder() + "nowhere")) << "the dangling link was not followed";
  EXPECT_EQ(GpxFiles(), (std::vector<std::string>{"ABC-1.gpx", "ABC-2.gpx", "ABC-3.gpx", "ABC.gpx"}));
  ExpectWaypointsReadBack("ABC-3.gpx", {kAbc});
}

TEST_F(GpxTest, XmlTextKeepsTabAndLineBreaksAsReferencesAndDropsWhatXmlCannotHold) {
  std::string out;
  // The literal holds ten bytes including a NUL, so it is built with an explicit length; CR and LF
  // become character references, the NUL is dropped and DEL passes through.
  AppendXmlText(out, std::string("a\tb\rc\nd\0e\x7F", 10));
  EXPECT_EQ(out, "a\tb&#13;c&#10;de\x7F");
  out.clear();
  // U+FFFF is not a character XML allows, so it is dropped, while the character beyond the basic
  // plane is kept as it is.
  AppendXmlText(out, "\xEF\xBF\xBF\xF0\x9F\x98\x80");  // U+FFFF, then U+1F600
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vesk
