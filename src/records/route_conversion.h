#pragma once
// Conversion of the document's routes into the receiver's route header type,
// route protocol and (through WorkArray1) waypoint type.
#include <cstdint>

namespace vesk {

// Rebuilds WorkArray2 from the route whose header is RouteArray row `row`, or
// from every route when row is negative. Route waypoints are taken by name
// from WorkArray1. True when it stopped at a failure. Every failure has been
// shown (a row past the end of RouteArray among them) but one: a blank name
// (spaces only, or an empty name string), of a route waypoint or of a record
// of WorkArray1 met while looking for one, stops it without a message.
bool Convert_Routes(int32_t row);

}  // namespace vesk
