/*
 * Tests Convert_Routes, which rebuilds the rows of RouteArray in the receiver's route header and
 * route protocol layouts into WorkArray2, finding each route waypoint by name among the converted
 * waypoints in WorkArray1. The helpers build records: Wpt makes a converted D108 record with one
 * marker byte, D200, D201 and Nul make headers, and Link and SourceLink make link records. Prepare
 * sets the source and target globals, starts a protocol table with the target codes, selects D108
 * and the route types, and fills WorkArray1 with four marked waypoints. Each test checks the rows,
 * the returned failure flag, the presenter messages and which codes end true.
 */
#include "records/route_conversion.h"

#include <gtest/gtest.h>

#include "support/record_fixture.h"
#include "records/record_layouts.h"
#include "records/waypoint_conversion.h"

namespace vesk::test {
namespace {

const std::string DelimiterMissing =
    "An error occurred while converting a route header record.  The delimiter for the name field was not "
    "found.";
const std::string NoNumbersLeft =
    "An error occurred while converting a route header record.  Not enough route names are available.";
const std::string WaypointNotFound =
    "An error occurred while converting a route.  A waypoint used in the route was not found.";

// A converted D108 waypoint with a name and one distinguishing byte.
std::string Wpt(const std::string& name, char mark = 0) {
  // The marker overwrites byte 24 of the fixed part. A route row built with the default mark 0
  // therefore differs from the WorkArray1 entry it should resolve to, and the expected output
  // shows which entry was copied.
  std::string r = TemplateTable->Value("D108").substr(0, 48) + Nul(name) + Bytes("00x5");
  r[24] = mark;
  return r;
}
// A D200 header is a single number byte, so values up to 255 fit in it.
std::string D200(int n) { return std::string(1, static_cast<char>(n)); }
std::string D201(int n, const std::string& comment = "") {
  // The comment field is 20 bytes and is padded with spaces, so callers must pass at most 20
  // characters.
  return D200(n) + comment + std::string(20 - comment.size(), ' ');
}
std::string Link() { return TemplateTable->Value("D210"); }
// A link record of the document, which is never carried over.
std::string SourceLink() { return Bytes("07 00 00x6 FFx12") + Nul("L"); }

// A header row fills column 0 and a record row fills column 1, and the other column stays empty.
RouteRow Header(const std::string& h) { return {h, ""}; }
RouteRow Row(const std::string& record) { return {"", record}; }

class RouteConversionTest : public RecordTest {
 protected:
  // The receiver's types selected, every waypoint of the document converted
  // into WorkArray1 (here D108 into D108).
  void Prepare(const std::string& headerFrom, const std::string& headerTo, const std::string& protocolFrom,
               const std::string& protocolTo, std::vector<RouteRow> rows, bool linkKnown = true) {
    // The fixture is set up again so that each call in a loop starts from reset state.
    RecordTest::SetUp();
    RouteArray.Rows = std::move(rows);
    RouteArrayRecordType = RouteRecordTypeFrom = headerFrom;
    RouteRecordTypeTo = headerTo;
    RouteArrayTransferProtocol = protocolFrom;
    RouteTransferProtocol = protocolTo;
    WaypointArrayRecordType = WaypointRecordTypeFrom = WaypointRecordTypeTo = "D108";
    // Only the target codes start true. The source header code ends true only when it equals the
    // target, as HeadersBetweenNumbersAndNames checks.
    MakeProtocolTable({protocolTo, headerTo});
    // Without D210, no route link layout is selected, which the failure case "no link layout
    // selected" depends on.
    if (linkKnown) ProtocolTable->SetValue("D210", true);
    SelectWaypointType("D108");
    Set_Route_Record_Type();
    WorkArray1 = {Wpt("W1", 1), Wpt("W2", 2), Wpt("W3", 3), Wpt("ABC", 4)};
  }
};

TEST_F(RouteConversionTest, HeadersBetweenNumbersAndNames) {
  const struct {
    const char* from;
    std::string source;
    const char* to;
    std::string expected;
  } cases[] = {
      {"D200", D200(7), "D202", Nul("7")},
      {"D201", D201(255, "X"), "D202", Nul("255")},
      {"D200", D200(0), "D202", Nul("")},
      {"D200", D200(0), "D201", D201(0)},
      {"D201", D201(9, "COMMENT"), "D201", D201(9, "COMMENT")},
      {"D201", D201(9, "COMMENT"), "D200", D200(9)},
      {"D202", Nul("12"), "D200", D200(12)},
      {"D202", Nul("007"), "D201", D201(7)},
      {"D202", Nul("255"), "D200", D200(255)},
      {"D202", Nul("12 "), "D200", D200(1)},
      {"D202", Nul("A1"), "D200", D200(1)},
      {"D202", Nul("0"), "D200", D200(1)},
      {"D202", Nul("256"), "D200", D200(1)},
      {"D202", Nul("1234"), "D200", D200(1)},
      {"D202", Nul("Home "), "D202", Nul("Home ")},
  };
  for (const auto& c : cases) {
    Prepare(c.from, c.to, "A200", "A200", {Header(c.source), Row(Wpt("W1"))});
    // Convert_Routes returns false on success, and -1 converts every route.
    EXPECT_FALSE(Convert_Routes(-1)) << c.source;
    ASSERT_EQ(WorkArray2.RowCount(), 2) << c.source;
    EXPECT_EQ(WorkArray2.Rows[0], Header(c.expected)) << c.source;
    EXPECT_EQ(WorkArray2.Rows[1], Row(Wpt("W1", 1)));
    EXPECT_EQ(RouteRecordType, c.to);
    EXPECT_TRUE(ProtocolTable->Value(c.to));
    // The source code is expected to be cleared unless it is also the target.
    EXPECT_EQ(ProtocolTable->Value(c.from), std::string(c.from) == c.to);
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(RouteConversionTest, NamedRoutesTakeFreeNumbers) {
  // Numbers are handed out in row order, and a name that is already taken gets the lowest free
  // one. Here 5 stays 5, the second 5 gets 1, "1" then finds 1 used and gets 2, X gets 3, and 12
  // stays 12.
  Prepare("D202", "D200", "A200", "A200",
          {Header(Nul("5")), Header(Nul("5")), Header(Nul("1")), Header(Nul("X")), Header(Nul("12"))});
  EXPECT_FALSE(Convert_Routes(-1));
  std::vector<RouteRow> expected = {Header(D200(5)), Header(D200(1)), Header(D200(2)), Header(D200(3)),
                                    Header(D200(12))};
  EXPECT_EQ(WorkArray2.Rows, expected);
}

TEST_F(RouteConversionTest, At256NamedRoutesTheNumbersRunOut) {
  std::vector<RouteRow> rows;
  // None of these names is a number, so they use 1 to 255. The 256th name finds no number left and
  // fails.
  for (int i = 0; i < 256; ++i) rows.push_back(Header(Nul("R" + std::to_string(i))));
  Prepare("D202", "D201", "A200", "A200", rows);
  EXPECT_TRUE(Convert_Routes(-1));
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{NoNumbersLeft});
  ASSERT_EQ(WorkArray2.RowCount(), 256);
  for (int i = 0; i < 255; ++i) EXPECT_EQ(WorkArray2.Rows[i][0], D201(i + 1));
  // The failing header leaves its default row, so the table still has 256 rows and D201 stays
  // selected.
  EXPECT_EQ(WorkArray2.Rows[255][0], D201(0));  // the failing header's default row
  EXPECT_EQ(RouteRecordType, "D201");
}

TEST_F(RouteConversionTest, RouteProtocols) {
  const struct {
    const char* name;
    const char* from;
    const char* to;
    std::vector<RouteRow> source;
    std::vector<RouteRow> expected;
  } cases[] = {
      {"links inserted",
       "A200",
       "A201",
       {Header(D200(1)), Row(Wpt("W1")), Row(Wpt("W2")), Row(Wpt("W3"))},
       {Header(D200(1)), Row(Wpt("W1", 1)), Row(Link()), Row(Wpt("W2", 2)), Row(Link()), Row(Wpt("W3", 3))}},
      {"links dropped",
       "A201",
       "A200",
       {Header(D200(1)), Row(Wpt("W1")), Row(SourceLink()), Row(Wpt("W2")), Row(SourceLink()),
        Row(Wpt("W3"))},
       {Header(D200(1)), Row(Wpt("W1", 1)), Row(Wpt("W2", 2)), Row(Wpt("W3", 3))}},
      {"the document's links kept under the same protocol",
       "A201",
       "A201",
       {Header(D200(1)), Row(Wpt("W1")), Row(SourceLink()), Row(Wpt("W2")), Header(D200(2)), Row(Wpt("W3"))},
       {Header(D200(1)), Row(Wpt("W1", 1)), Row(SourceLink()), Row(Wpt("W2", 2)), Header(D200(2)),
        Row(Wpt("W3", 3))}},
      {"two routes, no link across",
       "A200",
       "A201",
       {Header(D200(1)), Row(Wpt("W1")), Header(D200(2)), Row(Wpt("W2")), Row(Wpt("W1"))},
       {Header(D200(1)), Row(Wpt("W1", 1)), Header(D200(2)), Row(Wpt("W2", 2)), Row(Link()),
        Row(Wpt("W1", 1))}},
  };
  // A200 to A201 puts Link() between waypoints of the same route but not across a header. A201 to
  // A200 drops the link rows. A201 to A201 keeps the document's own links.
  for (const auto& c : cases) {
    Prepare("D200", "D200", c.from, c.to, c.source);
    EXPECT_FALSE(Convert_Routes(-1)) << c.name;
    EXPECT_EQ(WorkArray2.Rows, c.expected) << c.name;
  }
  // An empty route table still clears stale rows from WorkArray2 and succeeds.
  Prepare("D200", "D200", "A200", "A201", {});
  WorkArray2.AppendRow("stale", "");
  EXPECT_FALSE(Convert_Routes(-1));
  EXPECT_TRUE(WorkArray2.Empty());
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(RouteConversionTest, OneRouteFromTheMiddle) {
  const std::vector<RouteRow> rows = {Header(D200(1)), Row(Wpt("W1")), Row(Wpt("W2")),  Header(D200(2)),
                                      Row(Wpt("W2")),  Row(Wpt("W3")), Header(D200(3)), Row(Wpt("W1"))};
  Prepare("D200", "D202", "A200", "A201", rows);
  // Rows are counted from 0. Row 3 is the second header, so only route 2 is converted, ending
  // where header 3 begins.
  EXPECT_FALSE(Convert_Routes(3));
  std::vector<RouteRow> expected = {Header(Nul("2")), Row(Wpt("W2", 2)), Row(Link()), Row(Wpt("W3", 3))};
  EXPECT_EQ(WorkArray2.Rows, expected);
  // The last route runs to the end of the table.
  EXPECT_FALSE(Convert_Routes(6));
  expected = {Header(Nul("3")), Row(Wpt("W1", 1))};
  EXPECT_EQ(WorkArray2.Rows, expected);
  EXPECT_TRUE(presenter.Texts().empty());
  // A row past the end is a failure with its message, and nothing is left to send.
  for (int32_t pastTheEnd : {8, 9}) {
    presenter.Messages.clear();
    // Row counts of 8 and up lie past the eight rows. Each fails with the message and leaves
    // WorkArray2 empty.
    EXPECT_TRUE(Convert_Routes(pastTheEnd));
    EXPECT_EQ(presenter.Texts(),
              std::vector<std::string>{
                  "An error occurred while converting a route.  The chosen route was not found."});
    EXPECT_TRUE(WorkArray2.Empty());
  }
}

TEST_F(RouteConversionTest, WaypointsAreFoundByExactName) {
  Prepare("D200", "D200", "A200", "A200", {Header(D200(1)), Row(Wpt("W2"))});
  // Two entries share the name W2, and the first (mark 7) is used. WaypointRecord keeps the record
  // that was matched.
  WorkArray1 = {Wpt("W1", 1), Wpt("W2", 7), Wpt("W2", 8)};
  EXPECT_FALSE(Convert_Routes(-1));
  EXPECT_EQ(WorkArray2.Rows[1], Row(Wpt("W2", 7)));
  EXPECT_EQ(WaypointRecord, Wpt("W2", 7));
}

TEST_F(RouteConversionTest, Failures) {
  const struct {
    const char* name;
    const char* from;
    std::vector<RouteRow> rows;
    bool linkKnown;
    std::vector<std::string> workArray1;
    std::vector<std::string> messages;
    const char* routeLayout;
    int rowsLeft;
  } cases[] = {
      {"case matters",
       "D200",
       {Header(D200(1)), Row(Wpt("abc"))},
       true,
       {Wpt("ABC")},
       {WaypointNotFound},
       "D202",
       1},
      {"nothing converted",
       "D200",
       {Header(D200(1)), Row(Wpt("W1"))},
       true,
       {},
       {WaypointNotFound},
       "D202",
       1},
      {"empty route name",
       "D202",
       {Header(Nul("R")), Header(Nul(""))},
       true,
       {},
       {DelimiterMissing},
       "D202",
       1},
      {"route waypoint name without NUL",
       "D200",
       {Header(D200(4)), Row("\xFF\xFF")},
       true,
       {Wpt("W1")},
       {"An error occurred while reading a waypoint record.  The name field delimiter was not found."},
       "D202",
       1},
      {"route waypoint of spaces",
       "D200",
       {Header(D200(1)), Row(Wpt("  "))},
       true,
       {Wpt("W1")},
       {},
       "D202",
       1},
      {"unreadable name in WorkArray1",
       "D200",
       {Header(D200(1)), Row(Wpt("W1"))},
       true,
       {Wpt(""), Wpt("W1")},
       {},
       "D202",
       1},
      {"no link layout selected",
       "D200",
       {Header(D200(1)), Row(Wpt("W1")), Row(Wpt("W1"))},
       false,
       {Wpt("W1")},
       {"An error occurred while converting a route.  No route link record type is selected."},
       "D202",
       2},
  };
  // In every case the header converts before the failure, so WorkArray2 keeps one row, or two when
  // the first waypoint also got through. WorkArray1 is never changed. Spaces-only names and empty
  // names in WorkArray1 fail without a message.
  for (const auto& c : cases) {
    presenter.Messages.clear();
    Prepare(c.from, "D202", "A200", "A201", c.rows, c.linkKnown);
    WorkArray1 = c.workArray1;
    EXPECT_TRUE(Convert_Routes(-1)) << c.name;
    EXPECT_EQ(presenter.Texts(), c.messages) << c.name;
    EXPECT_EQ(RouteRecordType, c.routeLayout) << c.name;
    EXPECT_EQ(WorkArray2.RowCount(), c.rowsLeft) << c.name;
    EXPECT_EQ(WorkArray1, c.workArray1) << c.name;
  }
  // A source header whose name cannot be read leaves the source layout.
  presenter.Messages.clear();
  // The source header has no NUL. The failure comes before the target layout is selected, so D202
  // stays selected and D200 stays false.
  Prepare("D202", "D200", "A200", "A200", {Header("NONUL")});
  EXPECT_TRUE(Convert_Routes(-1));
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{DelimiterMissing});
  EXPECT_EQ(RouteRecordType, "D202");
  EXPECT_FALSE(ProtocolTable->Value("D200"));
  EXPECT_TRUE(WorkArray2.Empty());
}

// The upload's sequence: every waypoint converted (names upper-cased, as a
// waypoint upload sends them), then the routes, whose waypoints are found
// among them by the converted name.
TEST_F(RouteConversionTest, AfterTheWaypointConversion) {
  // The two empty route records are filled in below with D100 waypoints: one with a lower-case
  // name and one whose name ends at a NUL.
  Prepare("D200", "D202", "A200", "A201", {Header(D200(3)), Row(""), Row("")});
  const std::string d100 = TemplateTable->Value("D100");
  const std::string mixed = "wp1   " + d100.substr(6);
  const std::string withNul = std::string("AB\0\0\0\0", 6) + d100.substr(6);
  RouteArray.Rows[1][1] = mixed;
  RouteArray.Rows[2][1] = withNul;
  // The waypoints are in reverse order, so the route's first waypoint resolves to WorkArray1[1]
  // and its second to WorkArray1[0].
  WaypointArray = {withNul, mixed};
  WaypointArrayRecordType = WaypointRecordTypeFrom = "D100";
  WaypointRecordTypeTo = "D110";
  RouteFlag = true;
  SelectWaypointType("D110");
  // The route conversion relies on the WorkArray1 that this call fills, so a failure here ends the
  // test.
  ASSERT_FALSE(Convert_Waypoints(-1));
  ASSERT_FALSE(Convert_Routes(-1));
  ASSERT_EQ(WorkArray2.RowCount(), 4);
  EXPECT_EQ(WorkArray2.Rows[0][0], Nul("3"));
  EXPECT_EQ(WorkArray2.Rows[1][1], WorkArray1[1]);
  EXPECT_EQ(WorkArray2.Rows[2][1], Link());
  EXPECT_EQ(WorkArray2.Rows[3][1], WorkArray1[0]);
  // D110's fixed part is 62 bytes, so the name starts at offset 62 and appears as WP1 followed by
  // its NUL.
  EXPECT_EQ(WorkArray1[1].substr(62, 4), Nul("WP1"));  // upper-cased as in a waypoint upload
  EXPECT_EQ(WaypointRecordType, "D110");
  EXPECT_TRUE(ProtocolTable->Value("D110"));
  EXPECT_FALSE(ProtocolTable->Value("D100"));
}

}  // namespace
}  // namespace vesk::test
