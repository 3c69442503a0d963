#pragma once
// Conversion of the document's routes into the receiver's route header type,
// route protocol and (through WorkArray1) waypoint type.
#include <cstdint>

namespace vesk {

// Rebuilds WorkArray2 from the route whose header is RouteArray row `row`, or
// from every route when row is negative. Route waypoints are taken by name
// from WorkArray1. True when it stopped at a failure, which it has shown (a
// row past the end of RouteArray among them).
bool Convert_Routes(int32_t row);

}  // namespace vesk
