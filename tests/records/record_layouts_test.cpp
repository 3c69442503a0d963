/*
 * Checks the layouts that selecting a record type writes into the Wpt_Type_*, Rte_Hdr_Type_* and
 * Rte_Link_Type_* globals, and the facts kept for each waypoint type in kWaypointTypes. Rows pairs
 * each waypoint global with its expected value for each of the sixteen codes in Types, in the same
 * column order. The first test selects each code and compares every row. The later tests build a
 * protocol table with MakeProtocolTable and check how Set_Waypoint_Record_Type,
 * Set_Route_Record_Type and SwitchRecordTypeCode choose and mark codes.
 */
#include "records/record_layouts.h"

#include <gtest/gtest.h>

#include <variant>

#include "support/record_fixture.h"

namespace vesk::test {
namespace {

using Global = std::variant<int32_t*, bool*>;

// The layout globals are either int32_t or bool. std::visit dereferences whichever pointer the
// variant holds and widens the value to int32_t, so a set flag reads as 1 and a clear one as 0,
// matching the flag rows of the table.
int32_t Read(const Global& g) {
  return std::visit([](auto* p) { return static_cast<int32_t>(*p); }, g);
}

// Expected[t] is the value the global must hold after Types[t] is selected. For example,
// Wpt_Type_Position is 25 at index 8 (D108) and 1 at index 5 (D105).
struct LayoutRow {
  const char* Name;
  Global Value;
  int32_t Expected[16];  // D100 .. D107, D108 .. D110, D150 .. D155; flags as 0/1
};

// This order must match the Expected columns and the loop's t == 10 test, which stands for D110.
const char* const Types[16] = {"D100", "D101", "D102", "D103", "D104", "D105", "D106", "D107",
                               "D108", "D109", "D110", "D150", "D151", "D152", "D154", "D155"};

// clang-format off
const LayoutRow Rows[] = {
      {"Wpt_Type_Name", &Wpt_Type_Name, {  1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1}},
      {"Wpt_Type_Name_Flag", &Wpt_Type_Name_Flag, {  0,   0,   0,   0,   0,   1,   1,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Position", &Wpt_Type_Position, {  7,   7,   7,   7,   7,   1,  15,   7,  25,  25,  25,  10,   7,   7,   7,   7}},
      {"Wpt_Type_Comment", &Wpt_Type_Comment, { 19,  19,  19,  19,  19,   0,   0,  19,   2,   2,   2,  76,  19,  19,  19,  19}},
      {"Wpt_Type_Comment_Flag", &Wpt_Type_Comment_Flag, {  0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Symbol", &Wpt_Type_Symbol, {  0,  63,  63,  59,  63,   9,  23,  59,   5,   5,   5,   0,   0,   0, 125, 125}},
      {"Wpt_Type_Symbol_Flag", &Wpt_Type_Symbol_Flag, {  0,   0,   1,   0,   1,   1,   1,   0,   1,   1,   1,   0,   0,   0,   1,   1}},
      {"Wpt_Type_Elevation", &Wpt_Type_Elevation, {  0,   0,   0,   0,   0,   0,   0,   0,  33,  33,  33,  18, 119, 119, 119, 119}},
      {"Wpt_Type_Elevation_Flag", &Wpt_Type_Elevation_Flag, {  0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Depth", &Wpt_Type_Depth, {  0,   0,   0,   0,   0,   0,   0,   0,  37,  37,  37,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Class", &Wpt_Type_Class, {  0,   0,   0,   0,   0,   0,   1,   0,   1,   2,   2,   9, 124, 124, 124, 124}},
      {"Wpt_Type_State", &Wpt_Type_State, {  0,   0,   0,   0,   0,   0,   0,   0,  45,  45,  45,  44, 117, 117, 117, 117}},
      {"Wpt_Type_Country_Code", &Wpt_Type_Country_Code, {  0,   0,   0,   0,   0,   0,   0,   0,  47,  47,  47,   7, 121, 121, 121, 121}},
      {"Wpt_Type_City", &Wpt_Type_City, {  0,   0,   0,   0,   0,   0,   0,   0,   4,   4,   4,  20,  93,  93,  93,  93}},
      {"Wpt_Type_City_Flag", &Wpt_Type_City_Flag, {  0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Facility", &Wpt_Type_Facility, {  0,   0,   0,   0,   0,   0,   0,   0,   3,   3,   3,  46,  63,  63,  63,  63}},
      {"Wpt_Type_Facility_Flag", &Wpt_Type_Facility_Flag, {  0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_ETE", &Wpt_Type_ETE, {  0,   0,   0,   0,   0,   0,   0,   0,   0,  49,  49,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Variable_Length_Fields", &Wpt_Type_Variable_Length_Fields, {  0,   0,   0,   0,   0,  11,  25,   0,  49,  53,  63,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Distance", &Wpt_Type_Distance, {  0,  59,  59,   0,  59,   0,   0,  61,  41,  41,  41,   0,  59,  59,  59,  59}},
      {"Wpt_Type_Display", &Wpt_Type_Display, {  0,   0,   0,  60,  65,   0,   0,  60,   3,   0,   0,   0,   0,   0,   0, 127}},
      {"Wpt_Type_Display_And_Color", &Wpt_Type_Display_And_Color, {  0,   0,   0,   0,   0,   0,   0,   0,   0,   3,   3,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Color", &Wpt_Type_Color, {  0,   0,   0,   0,   0,   0,   0,  65,   2,   0,   0,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Subclass", &Wpt_Type_Subclass, {  0,   0,   0,   0,   0,   0,   2,   0,   7,   7,   7,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Subclass_Flag", &Wpt_Type_Subclass_Flag, {  0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Attribute", &Wpt_Type_Attribute, {  0,   0,   0,   0,   0,   0,   0,   0,   4,   4,   4,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Data_Packet", &Wpt_Type_Data_Packet, {  0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Temperature", &Wpt_Type_Temperature, {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  53,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Timestamp", &Wpt_Type_Timestamp, {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  57,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Category", &Wpt_Type_Category, {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  61,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Address", &Wpt_Type_Address, {  0,   0,   0,   0,   0,   0,   0,   0,   5,   5,   5,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Crossroad", &Wpt_Type_Crossroad, {  0,   0,   0,   0,   0,   0,   0,   0,   6,   6,   6,   0,   0,   0,   0,   0}},
      {"Wpt_Type_Link", &Wpt_Type_Link, {  0,   0,   0,   0,   0,   0,   2,   0,   0,   0,   0,   0,   0,   0,   0,   0}},
};
// clang-format on

// Every global of every waypoint type, selected after a type that differs in
// as many fields as possible so that a global left unwritten shows.
TEST_F(RecordTest, EveryWaypointLayoutMatchesTheRecordFormats) {
  // Each type is selected right after D110, which differs from it in many fields. D110 itself
  // (index 10) comes after D150 instead, because selecting D110 twice would hide any global that
  // its selection leaves unwritten.
  for (int t = 0; t < 16; ++t) {
    SelectWaypointType(t == 10 ? "D150" : "D110");
    SelectWaypointType(Types[t]);
    EXPECT_EQ(WaypointRecordType, Types[t]);
    // The failure message names both the type and the global, so a wrong cell in the table is easy
    // to find.
    for (const LayoutRow& row : Rows)
      EXPECT_EQ(Read(row.Value), row.Expected[t]) << Types[t] << " " << row.Name;
  }
}

// The facts that the conversions take from the table of waypoint types,
// against the formats: symbol kind, class table and user class, and which
// types name aviation classes.
TEST_F(RecordTest, WaypointTypeFactsMatchTheRecordFormats) {
  // The entries are in the same order as kWaypointTypes. A userClass of -1 means the type has no
  // class table, so HasClasses must be false for it.
  const struct {
    const char* code;
    SymbolKind symbol;
    int userClass;  // -1: no class byte
  } expected[] = {
      {"D100", SymbolKind::None, -1},  {"D101", SymbolKind::Code1, -1}, {"D102", SymbolKind::Code2, -1},
      {"D103", SymbolKind::Index, -1}, {"D104", SymbolKind::Code2, -1}, {"D105", SymbolKind::Code2, -1},
      {"D106", SymbolKind::Code2, 0},  {"D107", SymbolKind::Index, -1}, {"D108", SymbolKind::Code2, 0},
      {"D109", SymbolKind::Code2, 0},  {"D110", SymbolKind::Code2, 0},  {"D150", SymbolKind::None, 4},
      {"D151", SymbolKind::None, 2},   {"D152", SymbolKind::None, 4},   {"D154", SymbolKind::Code2, 4},
      {"D155", SymbolKind::Code2, 4},
  };
  // This stops the test early if the counts differ, because expected[t] and kWaypointTypes[t]
  // share the same index.
  ASSERT_EQ(std::size(expected), kWaypointTypes.size());
  for (std::size_t t = 0; t < kWaypointTypes.size(); ++t) {
    const WaypointTypeFacts& type = kWaypointTypes[t];
    const auto& e = expected[t];
    SCOPED_TRACE(e.code);
    EXPECT_EQ(type.Code(), e.code);
    // The lookup must return the address of the entry inside kWaypointTypes itself, not of a copy.
    EXPECT_EQ(FindWaypointType(e.code), &type);
    EXPECT_EQ(type.Symbol, e.symbol);
    EXPECT_EQ(type.HasClasses(), e.userClass >= 0);
    // The comparison is between strings, so it holds for D150 through D155 and for no earlier code
    // in this list.
    EXPECT_EQ(type.AviationClasses, std::string(e.code) >= "D150");
    SelectWaypointType(e.code);
    // After selection, the class offset is nonzero exactly when the type has classes. This ties
    // the facts table to the layout table.
    EXPECT_EQ(type.HasClasses(), Wpt_Type_Class != 0);
    if (!type.HasClasses()) continue;
    EXPECT_EQ(type.Classes.UserClass, e.userClass);
    // Classes.Table points at a table pointer, which is read when the check runs. That table must
    // exist, and its entry at UserClass must be "User".
    ASSERT_NE(*type.Classes.Table, nullptr);
    EXPECT_EQ((*type.Classes.Table)->Value(e.userClass), "User");
  }
  // D120 is not in kWaypointTypes, so the lookup finds nothing.
  EXPECT_EQ(FindWaypointType("D120"), nullptr);
}

TEST_F(RecordTest, WaypointSelectionTakesTheFirstTrueCodeInOrder) {
  // Both codes are true, and D108, which comes first, wins. The values checked here are D108's
  // column in Rows, for example Data_Packet 0, which is D109 and D110 only.
  MakeProtocolTable({"D108", "D110"});
  Set_Waypoint_Record_Type();
  EXPECT_EQ(WaypointRecordType, "D108");
  EXPECT_EQ(Wpt_Type_Class, 1);
  EXPECT_EQ(Wpt_Type_Color, 2);
  EXPECT_EQ(Wpt_Type_Display, 3);
  EXPECT_EQ(Wpt_Type_Data_Packet, 0);
  EXPECT_EQ(Wpt_Type_Variable_Length_Fields, 49);

  // D103 comes before D155. Distance 0 and Display 60 are D103's values, not D155's.
  MakeProtocolTable({"D103", "D155"});
  Set_Waypoint_Record_Type();
  EXPECT_EQ(WaypointRecordType, "D103");
  EXPECT_EQ(Wpt_Type_Symbol, 59);
  EXPECT_FALSE(Wpt_Type_Symbol_Flag);
  EXPECT_EQ(Wpt_Type_Display, 60);
  EXPECT_EQ(Wpt_Type_Distance, 0);
}

TEST_F(RecordTest, WaypointSelectionWithoutATrueCodeKeepsTheLayout) {
  // Before any selection the layout is empty, and a table without a true
  // waypoint code (D120 is no layout) or no table at all leaves it so.
  MakeProtocolTable({"D120", "D200"});
  // The fixture starts with no selection. With no true waypoint code, the type stays "" and
  // Wpt_Type_Name stays 0, although every selected type sets it to 1.
  Set_Waypoint_Record_Type();
  EXPECT_EQ(WaypointRecordType, "");
  EXPECT_EQ(Wpt_Type_Name, 0);

  // Once D110 is selected, neither a table without a true waypoint code nor a null ProtocolTable
  // replaces it. Variable_Length_Fields 63 and Temperature 53 occur only in D110's column.
  SelectWaypointType("D110");
  MakeProtocolTable({"D120"});
  Set_Waypoint_Record_Type();
  EXPECT_EQ(WaypointRecordType, "D110");
  EXPECT_EQ(Wpt_Type_Variable_Length_Fields, 63);
  // After reset, ProtocolTable is null, and the selection call must still leave the earlier layout
  // in place.
  ProtocolTable.reset();
  Set_Waypoint_Record_Type();
  EXPECT_EQ(WaypointRecordType, "D110");
  EXPECT_EQ(Wpt_Type_Temperature, 53);
}

TEST_F(RecordTest, RouteSelectionSetsHeaderAndLinkSeparately) {
  struct Case {
    std::initializer_list<std::string> trueCodes;
    const char* header;
    int32_t number, comment, name;
    const char* link;
  };
  // Each case runs on the state the previous one left.
  const Case cases[] = {
      {{"D210"}, "", 0, 0, 0, "D210"},
      {{"D201", "D202"}, "D201", 1, 2, 0, "D210"},
      {{"D200", "D201", "D210"}, "D200", 1, 0, 0, "D210"},
      {{"D202"}, "D202", 0, 0, 1, "D210"},
      {{}, "D202", 0, 0, 1, "D210"},
  };
  // In order: {D210} alone selects the link but leaves the header empty. {D201, D202} picks D201
  // (number 1, comment 2). The next case picks D200. {D202} sets name 1. An empty table keeps
  // D202. The link stays D210, with fields 1, 3 and 21, even when D210 is no longer true.
  for (const Case& c : cases) {
    MakeProtocolTable(c.trueCodes);
    Set_Route_Record_Type();
    EXPECT_EQ(RouteRecordType, c.header);
    EXPECT_EQ(Rte_Hdr_Type_Number, c.number);
    EXPECT_EQ(Rte_Hdr_Type_Comment, c.comment);
    EXPECT_EQ(Rte_Hdr_Type_Name, c.name);
    EXPECT_EQ(RouteLinkRecordType, c.link);
    EXPECT_EQ(Rte_Link_Type_Class, 1);
    EXPECT_EQ(Rte_Link_Type_Subclass, 3);
    EXPECT_EQ(Rte_Link_Type_Name, 21);
  }
}

// With the same code as both source and target, the code must end true. Whatever clears the old
// code must not undo the setting of the new one.
TEST_F(RecordTest, SwitchingToTheSameCodeLeavesItTrue) {
  MakeProtocolTable({"D108"});
  SwitchRecordTypeCode("D108", "D108");
  EXPECT_TRUE(CodeIsTrue("D108"));
  SwitchRecordTypeCode("D108", "D103");
  EXPECT_FALSE(CodeIsTrue("D108"));
  EXPECT_TRUE(CodeIsTrue("D103"));
}

}  // namespace
}  // namespace vesk::test
