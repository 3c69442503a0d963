#pragma once
// Conversion of the document's waypoint records into the receiver's waypoint
// record type.
#include <cstdint>
#include <string>

namespace vesk {

// Converts every record of WaypointArray (index negative) or only
// WaypointArray(index) from WaypointRecordTypeFrom into WaypointRecordTypeTo
// and puts the results into WorkArray1; a record whose type is already the
// target's goes in unchanged. True when it stopped at a failure. Every
// failure has been shown (an index past the end of WaypointArray among them)
// but one: a record converted whose name is blank (spaces only, or an empty
// name string) stops it without a message.
bool Convert_Waypoints(int32_t index);

// The name that a record converted into the selected layout carries for a
// source name: upper-cased (ASCII letters), and for a NUL-ended name cut at
// its first NUL. Both uploads send converted names so, and the route
// conversion finds route waypoints by it.
std::string ConvertedWaypointName(const std::string& name);

}  // namespace vesk
