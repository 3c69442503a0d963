#pragma once
// Readers of single record fields and the name writer. Each works through the
// layout selected at the time of the call and reads only bytes the record
// holds: a field the record lacks reads as absent (the empty string, or the
// no-value marker for a number).
#include <string>

namespace vesk {

inline constexpr const char* kNameTooLongForFixedField =
    "Waypoint names for this GPS cannot be longer than 6 characters.";

std::string Get_Waypoint_Name(const std::string& record);
// The route name, or the route number in decimal.
std::string Get_Route_Name(const std::string& header);
// The record with the name written in place; the empty string on failure,
// which it has shown (a name longer than a fixed name field among them).
std::string Put_Waypoint_Name(const std::string& record, const std::string& name);
std::string Get_Waypoint_Comment(const std::string& record);
std::string Get_Route_Comment(const std::string& header);
// The elevation or depth, or the no-value marker.
float Get_Waypoint_Elevation(const std::string& record);
float Get_Waypoint_Depth(const std::string& record);

}  // namespace vesk
