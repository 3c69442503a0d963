#pragma once
// What the system knows about each record type, in one table per kind: the
// byte layout of the waypoint, route header and route link types, and for
// each waypoint type how it holds its name, class and symbol. The selection
// makes one layout current through ProtocolTable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "records/module_state.h"

namespace vesk {

// A record travels in one packet, which holds at most 255 data bytes.
inline constexpr std::size_t kMaxRecordLength = 255;

// Widths of the fixed text fields.
inline constexpr std::size_t kFixedNameWidth = 6;
inline constexpr std::size_t kFixedCommentWidth = 40;
inline constexpr std::size_t kFacilityWidth = 30;
inline constexpr std::size_t kCityWidth = 24;
inline constexpr std::size_t kStateWidth = 2;
inline constexpr std::size_t kCountryCodeWidth = 2;

// Record type codes in the order of preference of the selections.
inline constexpr std::array<std::string_view, 16> kWaypointRecordTypeCodes = {
    "D100", "D101", "D102", "D103", "D104", "D105", "D106", "D107",
    "D108", "D109", "D110", "D150", "D151", "D152", "D154", "D155"};
inline constexpr std::array<std::string_view, 3> kRouteHeaderRecordTypeCodes = {"D200", "D201", "D202"};
inline constexpr std::string_view kRouteLinkRecordTypeCode = "D210";

// One waypoint type's layout, the values of the Wpt_Type_ globals: byte
// positions, string ordinals of the variable part where the matching flag is
// set (and for address, cross road and link), 0 for no such field. The name
// flag is the type's name kind: clear for the fixed 6-byte name, set for a
// NUL-ended one.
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

// How a waypoint type holds its symbol: not at all, a 1-byte symbol code
// (D101), an index into the list of 16 symbols (D103, D107), or a 2-byte
// symbol code.
enum class SymbolKind { None, Code1, Index, Code2 };

struct ClassEntry {
  int32_t Code;
  const char* Description;
};

// The classes of a type with a class byte: its class table global, the
// entries that every build enters, in order, and the class code of a user
// waypoint. Table is null for a type without classes.
struct WaypointClasses {
  std::unique_ptr<ClassDictionary>* Table;
  std::span<const ClassEntry> Entries;
  uint8_t UserClass;
};

struct WaypointTypeFacts {
  WaypointLayout Layout;
  SymbolKind Symbol;
  WaypointClasses Classes;
  // D150 and later number aviation classes that carry between them.
  bool AviationClasses;

  constexpr std::string_view Code() const { return Layout.Code; }
  constexpr bool HasClasses() const { return Classes.Table != nullptr; }
};

// Every waypoint type, in the order of kWaypointRecordTypeCodes.
extern const std::array<WaypointTypeFacts, 16> kWaypointTypes;

// The facts of a waypoint type code; null for a code that names none.
const WaypointTypeFacts* FindWaypointType(std::string_view code);

struct RouteHeaderLayout {
  std::string_view Code;
  int32_t Number;
  int32_t Comment;
  int32_t Name;
};

// Every route header type, in the order of kRouteHeaderRecordTypeCodes.
extern const std::array<RouteHeaderLayout, 3> kRouteHeaderTypes;

// The first waypoint code true in ProtocolTable becomes current: its code goes
// into WaypointRecordType and its layout into the Wpt_Type_ globals. With no
// waypoint code true nothing changes.
void Set_Waypoint_Record_Type();

// The same for the route header types (RouteRecordType, Rte_Hdr_Type_) and,
// independently, the route link type (RouteLinkRecordType, Rte_Link_Type_).
void Set_Route_Record_Type();

// Whether ProtocolTable exists and holds code true.
bool CodeIsTrue(std::string_view code);

// Makes on the current code of its kind in place of off: off is set false
// first, so the same code for both stays true. ProtocolTable must exist.
void SwitchRecordTypeCode(std::string_view off, std::string_view on);

}  // namespace vesk
