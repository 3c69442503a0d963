#include "documents/positions.h"

namespace vesk {

int32_t Get_Latitude(const std::string&) { return 0; }
int32_t Get_Longitude(const std::string&) { return 0; }
std::string Get_Position(const std::string&, bool) { return {}; }
double Get_Distance(int32_t) { return 0; }
double Degrees_To_Radians(double degrees) { return degrees * 0.017453292519943295; }

}  // namespace vesk
