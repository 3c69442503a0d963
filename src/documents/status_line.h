#pragma once
// The standing text of the main window's status line.
#include <cstdint>
#include <string>

namespace vesk {

// Composes StatusText for the kind "RecordCount", "Position" or "Distance";
// the caller copies it into the status line.
void Set_StatusText(const std::string& kind);

// A count with its noun: "1 waypoint", "2 waypoints".
std::string Counted_Noun(int32_t count, const std::string& noun);

}  // namespace vesk
