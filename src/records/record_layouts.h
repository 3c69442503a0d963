#pragma once
// The byte layouts of the waypoint, route header and route link record types,
// and the selection that makes one of them current through ProtocolTable.
#include <array>
#include <cstdint>
#include <string_view>

namespace vesk {

// Record type codes in the order of preference of the selections.
inline constexpr std::array<std::string_view, 16> WaypointRecordTypeCodes = {
    "D100", "D101", "D102", "D103", "D104", "D105", "D106", "D107",
    "D108", "D109", "D110", "D150", "D151", "D152", "D154", "D155"};
inline constexpr std::array<std::string_view, 3> RouteHeaderRecordTypeCodes = {"D200", "D201", "D202"};
inline constexpr std::string_view RouteLinkRecordTypeCode = "D210";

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
