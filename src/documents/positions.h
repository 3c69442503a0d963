#pragma once
// Positions of waypoint records as numbers and text, and the length of a route.
#include <cstdint>
#include <string>

namespace vesk {

// Latitude and longitude of a waypoint record in the selected layout, in semicircles.
int32_t Get_Latitude(const std::string& record);
int32_t Get_Longitude(const std::string& record);
// raw: "47.606210 -122.332070" (the GPX form); otherwise the preferred notation.
std::string Get_Position(const std::string& record, bool raw);
// Length of the route whose header is at headerRow of RouteArray, in the preferred unit.
double Get_Distance(int32_t headerRow);
double Degrees_To_Radians(double degrees);

}  // namespace vesk
