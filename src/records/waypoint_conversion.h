#pragma once
// Conversion of the document's waypoint records into the receiver's waypoint
// record type.
#include <cstdint>
#include <string>

namespace vesk {

// Converts every record of WaypointArray (index negative) or only
// WaypointArray(index) from WaypointRecordTypeFrom into WaypointRecordTypeTo
// and puts the results into WorkArray1; a record whose type is already the
// target's goes in unchanged. True when it stopped at a failure,
// which it has shown (an index past the end of WaypointArray among them).
bool Convert_Waypoints(int32_t index);

// The name that a record converted into the selected layout carries for a
// source name: upper-cased (ASCII letters), and for a NUL-ended name cut at
// its first NUL. Both uploads send converted names so, and the route
// conversion finds route waypoints by it.
std::string ConvertedWaypointName(const std::string& name);

}  // namespace vesk
