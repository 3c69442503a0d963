#include "records/record_layouts.h"

#include <string>

#include "records/module_state.h"

namespace vesk {

namespace {

// One waypoint type's layout: byte positions, string ordinals of the variable
// part where the matching flag is set (and for address, cross road and link),
// 0 for no such field.
struct WaypointLayout {
  std::string_view Code;
  int32_t Name;
  bool NameFlag;
  int32_t Position;
  int32_t Comment;
  bool CommentFlag;
  int32_t Symbol;
  bool SymbolFlag;
  int32_t Elevation;
  bool ElevationFlag;
  int32_t Depth;
  int32_t Class;
  int32_t State;
  int32_t CountryCode;
  int32_t City;
  bool CityFlag;
  int32_t Facility;
  bool FacilityFlag;
  int32_t ETE;
  int32_t VariableLengthFields;
  int32_t Distance;
  int32_t Display;
  int32_t DisplayAndColor;
  int32_t Color;
  int32_t Subclass;
  bool SubclassFlag;
  int32_t Attribute;
  int32_t DataPacket;
  int32_t Temperature;
  int32_t Timestamp;
  int32_t Category;
  int32_t Address;
  int32_t Crossroad;
  int32_t Link;
};

constexpr bool F = false;
constexpr bool T = true;

// clang-format off
constexpr WaypointLayout WaypointLayouts[] = {
  // code  name     pos cmt     sym      elev     dep cls stt ctry city    fac     ete vlf dist dsp d&c col sub    att pkt tmp tim cat adr crs lnk
  {"D100", 1, F,  7, 19, F,   0, F,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0,  0,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D101", 1, F,  7, 19, F,  63, F,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0, 59,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D102", 1, F,  7, 19, F,  63, T,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0, 59,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D103", 1, F,  7, 19, F,  59, F,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0,  0, 60, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D104", 1, F,  7, 19, F,  63, T,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0, 59, 65, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D105", 1, T,  1,  0, F,   9, T,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0, 11,  0,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D106", 1, T, 15,  0, F,  23, T,   0, F,  0,   1,  0,   0,  0, F,  0, F,  0, 25,  0,  0, 0,  0, 2, F,  0, 0,  0,  0,  0, 0, 0, 2},
  {"D107", 1, F,  7, 19, F,  59, F,   0, F,  0,   0,  0,   0,  0, F,  0, F,  0,  0, 61, 60, 0, 65, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D108", 1, T, 25,  2, T,   5, T,  33, T, 37,   1, 45,  47,  4, T,  3, T,  0, 49, 41,  3, 0,  2, 7, T,  4, 0,  0,  0,  0, 5, 6, 0},
  {"D109", 1, T, 25,  2, T,   5, T,  33, T, 37,   2, 45,  47,  4, T,  3, T, 49, 53, 41,  0, 3,  0, 7, T,  4, 1,  0,  0,  0, 5, 6, 0},
  {"D110", 1, T, 25,  2, T,   5, T,  33, T, 37,   2, 45,  47,  4, T,  3, T, 49, 63, 41,  0, 3,  0, 7, T,  4, 1, 53, 57, 61, 5, 6, 0},
  {"D150", 1, F, 10, 76, F,   0, F,  18, F,  0,   9, 44,   7, 20, F, 46, F,  0,  0,  0,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D151", 1, F,  7, 19, F,   0, F, 119, F,  0, 124, 117, 121, 93, F, 63, F,  0,  0, 59,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D152", 1, F,  7, 19, F,   0, F, 119, F,  0, 124, 117, 121, 93, F, 63, F,  0,  0, 59,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D154", 1, F,  7, 19, F, 125, T, 119, F,  0, 124, 117, 121, 93, F, 63, F,  0,  0, 59,  0, 0,  0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
  {"D155", 1, F,  7, 19, F, 125, T, 119, F,  0, 124, 117, 121, 93, F, 63, F,  0,  0, 59, 127, 0, 0, 0, F,  0, 0,  0,  0,  0, 0, 0, 0},
};
// clang-format on

struct RouteHeaderLayout {
  std::string_view Code;
  int32_t Number;
  int32_t Comment;
  int32_t Name;
};

constexpr RouteHeaderLayout RouteHeaderLayouts[] = {
    {"D200", 1, 0, 0},
    {"D201", 1, 2, 0},
    {"D202", 0, 0, 1},
};

// D210: 16-bit link class, 18-byte subclass, then the NUL-ended identifier.
constexpr int32_t D210Class = 1;
constexpr int32_t D210Subclass = 3;
constexpr int32_t D210Name = 21;

void Apply(const WaypointLayout& l) {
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

bool CodeIsTrue(std::string_view code) {
  return ProtocolTable && ProtocolTable->Lookup(std::string(code), false);
}

void SwitchRecordTypeCode(std::string_view off, std::string_view on) {
  ProtocolTable->SetValue(std::string(off), false);
  ProtocolTable->SetValue(std::string(on), true);
}

void Set_Waypoint_Record_Type() {
  for (const WaypointLayout& layout : WaypointLayouts) {
    if (CodeIsTrue(layout.Code)) {
      Apply(layout);
      return;
    }
  }
}

void Set_Route_Record_Type() {
  for (const RouteHeaderLayout& layout : RouteHeaderLayouts) {
    if (CodeIsTrue(layout.Code)) {
      RouteRecordType = std::string(layout.Code);
      Rte_Hdr_Type_Number = layout.Number;
      Rte_Hdr_Type_Comment = layout.Comment;
      Rte_Hdr_Type_Name = layout.Name;
      break;
    }
  }
  if (CodeIsTrue(RouteLinkRecordTypeCode)) {
    RouteLinkRecordType = std::string(RouteLinkRecordTypeCode);
    Rte_Link_Type_Class = D210Class;
    Rte_Link_Type_Subclass = D210Subclass;
    Rte_Link_Type_Name = D210Name;
  }
}

}  // namespace vesk
