#pragma once
// The main window's waypoint and route menus, and the new empty document.
namespace vesk {

// One waypoint menu row per waypoint up to the first without a name; the row
// tag is the waypoint's index in WaypointArray. No row is chosen.
void Display_Waypoints();
// One route menu row per route header up to the first without a name; the row
// tag is the header's row in RouteArray. No row is chosen.
void Display_Routes();
// An untitled, empty document in an emptied window.
void Initialize_File();

}  // namespace vesk
