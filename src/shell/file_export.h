#pragma once
// File > Export of the main window: what it writes and when it is available,
// both by the record kind chosen with the radio buttons.

namespace vesk {

// Exports the chosen waypoint, the chosen route, or all waypoints and then all
// routes; always true (handled).
bool Window1_FileExport_Action();
// Whether Export is available: the chosen kind has records ("All waypoints
// && routes" asks for waypoints or routes).
bool Window1_FileExport_Enabled();

}  // namespace vesk
