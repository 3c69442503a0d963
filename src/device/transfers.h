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
// Uploads WorkArray1; returns how many waypoints the receiver accepted.
int32_t Send_Waypoints();
// Uploads WorkArray2; returns how many routes the receiver accepted.
int32_t Send_Routes();

}  // namespace vesk
