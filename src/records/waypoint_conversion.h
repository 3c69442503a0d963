#pragma once
// Conversion of the document's waypoint records into the receiver's waypoint
// record type.
#include <cstdint>

namespace vesk {

// Converts every record of WaypointArray (index negative) or only
// WaypointArray(index) from WaypointRecordTypeFrom into WaypointRecordTypeTo
// and puts the results into WorkArray1. True when it stopped at a failure,
// which it has shown (an index past the end of WaypointArray among them).
bool Convert_Waypoints(int32_t index);

}  // namespace vesk
