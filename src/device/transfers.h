#pragma once
// The four transfers with the receiver.
#include <cstdint>

namespace vesk {

// Downloads every waypoint into WaypointArray; true when it failed (the user
// has been told).
bool Receive_Waypoints();
// Downloads every route into RouteArray, one row per route packet; true when
// it failed.
bool Receive_Routes();
// Uploads WorkArray1; returns how many waypoints, from the first, the
// receiver acknowledged, and after a failure only those it surely holds.
int32_t Send_Waypoints();
// Uploads WorkArray2; returns how many routes, from the first, the receiver
// took whole: every row of each acknowledged (a route whose upload stopped
// inside it does not count), and after a failure only those it surely holds.
int32_t Send_Routes();

}  // namespace vesk
