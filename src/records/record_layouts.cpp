/*
 * Holds the byte layouts of every waypoint, route header and route link type, and copies the
 * selected one into the shared layout globals. Set_Waypoint_Record_Type scans kWaypointTypes in
 * order and applies the first type whose code ProtocolTable marks true. Set_Route_Record_Type does
 * the same for route headers, then handles D210 on its own. SwitchRecordTypeCode only edits
 * ProtocolTable, so the globals change only when a Set_ function runs after it. A static_assert
 * keeps the waypoint table in the order of kWaypointRecordTypeCodes, which that scan relies on.
 */
#include "records/record_layouts.h"

#include <string>

#include "records/module_state.h"

namespace vesk {

namespace {

// The class tables' entries. D109 and D110 number their classes as D108
// does, D155 as D152.
// clang-format off
constexpr ClassEntry kD106Entries[] = {{0, "User"}};
// The codes run 0, 64 to 70 and 128 to 132, so a class code here is not a position in this array.
constexpr ClassEntry kD108Entries[] = {
    {0, "User"}, {64, "Aviation Airport"}, {65, "Aviation Intersection"}, {66, "Aviation NDB"}, {67, "Aviation VOR"},
    {68, "Aviation Airport Runway"}, {69, "Aviation Airport Intersection"}, {70, "Aviation Airport NDB"},
    {128, "Map Point"}, {129, "Map Area"}, {130, "Map Intersection"}, {131, "Map Address"}, {132, "Map Line"}};
// The user class given in each row below is the code of that table's "User" entry: 4 for D150, 2
// for D151, and 4 for D152 to D155.
constexpr ClassEntry kD150Entries[] = {
    {0, "Airport"}, {1, "Intersection"}, {2, "NDB"}, {3, "VOR"}, {4, "User"}, {5, "Airport Runway Threshold"},
    {6, "Airport Intersection"}, {7, "Locked"}};
constexpr ClassEntry kD151Entries[] = {{0, "Airport"}, {1, "VOR"}, {2, "User"}, {3, "Locked"}};
constexpr ClassEntry kD152Entries[] = {
    {0, "Airport"}, {1, "Intersection"}, {2, "NDB"}, {3, "VOR"}, {4, "User"}, {5, "Locked"}};
// Only D154 adds "User Symbol-only", which the conversion never carries as a class, just like
// "User" and "Locked".
constexpr ClassEntry kD154Entries[] = {
    {0, "Airport"}, {1, "Intersection"}, {2, "NDB"}, {3, "VOR"}, {4, "User"}, {5, "Airport Runway Threshold"},
    {6, "Airport Intersection"}, {7, "Airport NDB"}, {8, "User Symbol-only"}, {9, "Locked"}};
// clang-format on

constexpr WaypointClasses kNoClasses = {nullptr, {}, 0};

// These short names keep the table's columns aligned.
constexpr bool kF = false;
constexpr bool kT = true;
using enum SymbolKind;

// clang-format off
constexpr std::array<WaypointTypeFacts, 16> kWaypointTypeTable = {{
  // code  name      pos  cmt      sym       elev     dep cls stt ctry  city     fac     ete vlf dist dsp d&c  col sub    att pkt tmp tim cat adr crs lnk    symbol kind, classes (table, entries, user class), aviation classes
  {{"D100", 1, kF,  7, 19, kF,   0, kF,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0,  0,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, None,  kNoClasses, kF},
  {{"D101", 1, kF,  7, 19, kF,  63, kF,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0, 59,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code1, kNoClasses, kF},
  {{"D102", 1, kF,  7, 19, kF,  63, kT,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0, 59,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code2, kNoClasses, kF},
  {{"D103", 1, kF,  7, 19, kF,  59, kF,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0,  0, 60, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Index, kNoClasses, kF},
  {{"D104", 1, kF,  7, 19, kF,  63, kT,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0, 59, 65, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code2, kNoClasses, kF},
  {{"D105", 1, kT,  1,  0, kF,   9, kT,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0, 11,  0,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code2, kNoClasses, kF},
  {{"D106", 1, kT, 15,  0, kF,  23, kT,   0, kF,  0,   1,  0,   0,  0, kF,  0, kF,  0, 25,  0,  0, 0,  0, 2, kF,  0, 0,  0,  0,  0, 0, 0, 2}, Code2, {&D106ClassTable, kD106Entries, 0}, kF},
  {{"D107", 1, kF,  7, 19, kF,  59, kF,   0, kF,  0,   0,  0,   0,  0, kF,  0, kF,  0,  0, 61, 60, 0, 65, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Index, kNoClasses, kF},
  {{"D108", 1, kT, 25,  2, kT,   5, kT,  33, kT, 37,   1, 45,  47,  4, kT,  3, kT,  0, 49, 41,  3, 0,  2, 7, kT,  4, 0,  0,  0,  0, 5, 6, 0}, Code2, {&D108ClassTable, kD108Entries, 0}, kF},
  {{"D109", 1, kT, 25,  2, kT,   5, kT,  33, kT, 37,   2, 45,  47,  4, kT,  3, kT, 49, 53, 41,  0, 3,  0, 7, kT,  4, 1,  0,  0,  0, 5, 6, 0}, Code2, {&D109ClassTable, kD108Entries, 0}, kF},
  {{"D110", 1, kT, 25,  2, kT,   5, kT,  33, kT, 37,   2, 45,  47,  4, kT,  3, kT, 49, 63, 41,  0, 3,  0, 7, kT,  4, 1, 53, 57, 61, 5, 6, 0}, Code2, {&D110ClassTable, kD108Entries, 0}, kF},
  {{"D150", 1, kF, 10, 76, kF,   0, kF,  18, kF,  0,   9, 44,   7, 20, kF, 46, kF,  0,  0,  0,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, None,  {&D150ClassTable, kD150Entries, 4}, kT},
  {{"D151", 1, kF,  7, 19, kF,   0, kF, 119, kF,  0, 124, 117, 121, 93, kF, 63, kF,  0,  0, 59,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, None,  {&D151ClassTable, kD151Entries, 2}, kT},
  {{"D152", 1, kF,  7, 19, kF,   0, kF, 119, kF,  0, 124, 117, 121, 93, kF, 63, kF,  0,  0, 59,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, None,  {&D152ClassTable, kD152Entries, 4}, kT},
  {{"D154", 1, kF,  7, 19, kF, 125, kT, 119, kF,  0, 124, 117, 121, 93, kF, 63, kF,  0,  0, 59,  0, 0,  0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code2, {&D154ClassTable, kD154Entries, 4}, kT},
  {{"D155", 1, kF,  7, 19, kF, 125, kT, 119, kF,  0, 124, 117, 121, 93, kF, 63, kF,  0,  0, 59, 127, 0, 0, 0, kF,  0, 0,  0,  0,  0, 0, 0, 0}, Code2, {&D155ClassTable, kD152Entries, 4}, kT},
}};
// clang-format on

constexpr bool inSelectionOrder() {
  // Compares each row's code with the code at the same index in kWaypointRecordTypeCodes.
  for (std::size_t i = 0; i < kWaypointTypeTable.size(); ++i)
    if (kWaypointTypeTable[i].Code() != kWaypointRecordTypeCodes[i]) return false;
  return true;
}
// Compilation fails if a row is moved. The scan in Set_Waypoint_Record_Type depends on this order,
// because the earliest true code wins.
static_assert(inSelectionOrder());

// D210: 16-bit link class, 18-byte subclass, then the NUL-ended identifier.
constexpr int32_t kD210Class = 1;
// The 16-bit class occupies bytes 1 and 2, so the subclass starts at byte 3. Its 18 bytes run
// through byte 20, which puts the identifier at 3 + 18 = 21.
constexpr int32_t kD210Subclass = 3;
constexpr int32_t kD210Name = 21;

// Every field is copied, zeros and false flags included, so nothing from a previously applied type
// remains in the globals.
void apply(const WaypointLayout& l) {
  WaypointRecordType = std::string(l.Code);
  Wpt_Type_Name = l.Name;
  Wpt_Type_Name_Flag = l.NameFlag;
  Wpt_Type_Position = l.Position;
  Wpt_Type_Comment = l.Comment;
  Wpt_Type_Comment_Flag = l.CommentFlag;
  Wpt_Type_Symbol = l.Symbol;
  Wpt_Type_Symbol_Flag = l.SymbolFlag;
  Wpt_Type_Elevation = l.Elevation;
  Wpt_Type_Elevation_Flag = l.ElevationFlag;
  Wpt_Type_Depth = l.Depth;
  Wpt_Type_Class = l.Class;
  Wpt_Type_State = l.State;
  Wpt_Type_Country_Code = l.CountryCode;
  Wpt_Type_City = l.City;
  Wpt_Type_City_Flag = l.CityFlag;
  Wpt_Type_Facility = l.Facility;
  Wpt_Type_Facility_Flag = l.FacilityFlag;
  Wpt_Type_ETE = l.ETE;
  Wpt_Type_Variable_Length_Fields = l.VariableLengthFields;
  Wpt_Type_Distance = l.Distance;
  Wpt_Type_Display = l.Display;
  Wpt_Type_Display_And_Color = l.DisplayAndColor;
  Wpt_Type_Color = l.Color;
  Wpt_Type_Subclass = l.Subclass;
  Wpt_Type_Subclass_Flag = l.SubclassFlag;
  Wpt_Type_Attribute = l.Attribute;
  Wpt_Type_Data_Packet = l.DataPacket;
  Wpt_Type_Temperature = l.Temperature;
  Wpt_Type_Timestamp = l.Timestamp;
  Wpt_Type_Category = l.Category;
  Wpt_Type_Address = l.Address;
  Wpt_Type_Crossroad = l.Crossroad;
  Wpt_Type_Link = l.Link;
}

}  // namespace

// The constexpr table exists for the static_assert; other files reach this copy through the
// header's extern declaration.
const std::array<WaypointTypeFacts, 16> kWaypointTypes = kWaypointTypeTable;

// Positions are 1-based and 0 means the field is absent. D200 has a number byte at 1, D201 adds a
// comment at 2, and D202 has no number but a name starting at 1.
const std::array<RouteHeaderLayout, 3> kRouteHeaderTypes = {{
    {"D200", 1, 0, 0},
    {"D201", 1, 2, 0},
    {"D202", 0, 0, 1},
}};

// Linear search over the 16 types; the pointer refers to the static table and stays valid.
const WaypointTypeFacts* FindWaypointType(std::string_view code) {
  for (const WaypointTypeFacts& type : kWaypointTypes)
    if (type.Code() == code) return &type;
  return nullptr;
}

// A missing ProtocolTable gives false without a lookup.
bool CodeIsTrue(std::string_view code) {
  return ProtocolTable && ProtocolTable->Lookup(std::string(code), false);
}

// Does not reapply any layout; callers run the matching Set_ function afterwards.
void SwitchRecordTypeCode(std::string_view off, std::string_view on) {
  ProtocolTable->SetValue(std::string(off), false);
  ProtocolTable->SetValue(std::string(on), true);
}

// If both D108 and D110 are true, D108 is applied because it comes first; D110 is never reached.
void Set_Waypoint_Record_Type() {
  for (const WaypointTypeFacts& type : kWaypointTypes) {
    if (CodeIsTrue(type.Code())) {
      apply(type.Layout);
      return;
    }
  }
}

// Stops at the first true header code. The link block below runs even when no header code matched.
void Set_Route_Record_Type() {
  for (const RouteHeaderLayout& layout : kRouteHeaderTypes) {
    if (CodeIsTrue(layout.Code)) {
      RouteRecordType = std::string(layout.Code);
      Rte_Hdr_Type_Number = layout.Number;
      Rte_Hdr_Type_Comment = layout.Comment;
      Rte_Hdr_Type_Name = layout.Name;
      break;
    }
  }
  // If D210 is not true, the Rte_Link_Type_ globals and RouteLinkRecordType keep their earlier
  // values.
  if (CodeIsTrue(kRouteLinkRecordTypeCode)) {
    RouteLinkRecordType = std::string(kRouteLinkRecordTypeCode);
    Rte_Link_Type_Class = kD210Class;
    Rte_Link_Type_Subclass = kD210Subclass;
    Rte_Link_Type_Name = kD210Name;
  }
}

}  // namespace vesk
