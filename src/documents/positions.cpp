/*
 * Reads a waypoint record's latitude and longitude as semicircles at the selected layout's offset,
 * turns them into degrees and writes them either as raw signed decimals or in the preferred
 * notation. Get_Distance walks the rows after a route header, skipping link rows under A201, and
 * sums great-circle legs between consecutive points in the preferred unit.
 */
#include "documents/positions.h"

#include <algorithm>
#include <cmath>

#include "documents/preference_state.h"
#include "platform/number_format.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"

namespace vesk {
namespace {

// 2^31 semicircles make 180 degrees, so 1073741824 semicircles give 90.0.
constexpr double kDegreesPerSemicircle = 180.0 / 2147483648.0;
constexpr const char* kDegreeSign = "\xC2\xB0";

// A semicircle value at pos; 0 when the record does not hold it in full.
int32_t semicircles(const std::string& record, int32_t pos) {
  auto bytes = FieldBytes(record, pos, 4);
  if (!bytes) return 0;
  uint32_t value = 0;
  // The four bytes are little-endian, least significant first; the cast to int32 makes south and
  // west negative.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>((*bytes)[i]);
  return static_cast<int32_t>(value);
}

int32_t round32(double value) { return static_cast<int32_t>(std::lround(value)); }

// One coordinate's absolute value in the preferred notation; degreeDigits is
// "00" for a latitude and "000" for a longitude.
std::string coordinate(double a, const std::string& degreeDigits) {
  if (PreferencePositionFormat == "Minutes") {
    int32_t d = static_cast<int32_t>(std::floor(a));
    // Rounding to thousandths can reach 60: a = 12.9999999 gives 59999.994, which rounds to
    // 60.000, so the minute carries into 13°00.000'.
    double m = round32((a - d) * 60 * 1000) / 1000.0;
    if (m == 60) {
      m = 0;
      ++d;
    }
    return Format(d, degreeDigits) + kDegreeSign + Format(m, "00.000") + "'";
  }
  if (PreferencePositionFormat == "Seconds") {
    int32_t d = static_cast<int32_t>(std::floor(a));
    double f = (a - d) * 60;
    int32_t m = static_cast<int32_t>(std::floor(f));
    // The carry can run twice: 59'59.97" rounds to 60.0", which makes 60', which makes one more
    // degree.
    double s = round32((f - m) * 60 * 10) / 10.0;
    if (s == 60) {
      s = 0;
      ++m;
    }
    if (m == 60) {
      m = 0;
      ++d;
    }
    return Format(d, degreeDigits) + kDegreeSign + Format(m, "00") + "'" + Format(s, "00.0") + "\"";
  }
  double v = round32(a * 100000) / 100000.0;
  return Format(v, degreeDigits + ".00000") + kDegreeSign;
}

}  // namespace

int32_t Get_Latitude(const std::string& record) { return semicircles(record, Wpt_Type_Position); }

int32_t Get_Longitude(const std::string& record) {
  // The longitude sits four bytes after the latitude; a layout offset of 0 or below gives 0.
  return Wpt_Type_Position > 0 ? semicircles(record, Wpt_Type_Position + 4) : 0;
}

std::string Get_Position(const std::string& record, bool raw) {
  int32_t latitude = Get_Latitude(record);
  int32_t longitude = Get_Longitude(record);
  double lat = latitude * kDegreesPerSemicircle;
  double lon = longitude * kDegreesPerSemicircle;
  if (raw) return Format(lat, "-00.000000") + " " + Format(lon, "-000.000000");

  // Hemisphere or sign comes from the semicircle value, so only absolute values are formatted.
  std::string latText = coordinate(std::fabs(lat), "00");
  std::string lonText = coordinate(std::fabs(lon), "000");
  if (PreferencePlusMinus) {
    return (latitude < 0 ? "-" : "+") + latText + " " + (longitude < 0 ? "-" : "+") + lonText;
  }
  return latText + " " + (latitude < 0 ? "S" : "N") + " " + lonText + " " + (longitude < 0 ? "W" : "E");
}

double Get_Distance(int32_t headerRow) {
  double sum = 0;
  const int32_t last = RouteArray.RowCount() - 1;
  // A header on the last row or past it has no points, so the length is 0.
  if (headerRow < 0 || headerRow >= last) return 0;
  // Links are told by the document's own route protocol: the protocol table
  // holds the last receiver's protocols after an identification.
  const bool links = RouteArrayTransferProtocol == "A201";
  bool havePrevious = false;
  double lat1 = 0;
  double lon1 = 0;
  int32_t counter = 0;
  for (int32_t row = headerRow + 1; row <= last; ++row) {
    const RouteRow& r = RouteArray.Rows[row];
    if (!r[0].empty()) break;
    ++counter;
    // With links, rows 2, 4, 6 after the header are links, so legs join points 1, 3, 5.
    if (links && counter % 2 == 0) continue;
    // A point with an empty name ends the route here.
    if (Get_Waypoint_Name(r[1]).empty()) break;
    double lat2 = Degrees_To_Radians(Get_Latitude(r[1]) * kDegreesPerSemicircle);
    double lon2 = Degrees_To_Radians(Get_Longitude(r[1]) * kDegreesPerSemicircle);
    if (havePrevious) {
      // Spherical law of cosines gives the central angle; times the 6378.137 km radius it gives
      // kilometres.
      double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
      // Rounding can push c just past 1 for a leg between equal positions.
      double d = std::acos(std::clamp(c, -1.0, 1.0)) * 6378.137;
      // Kilometres become nautical or statute miles; any other setting keeps kilometres.
      if (PreferenceUnits == "Nautical") d /= 1.852;
      else if (PreferenceUnits == "Statute") d /= 1.609344;
      sum += d;
    }
    lat1 = lat2;
    lon1 = lon2;
    havePrevious = true;
  }
  return sum;
}

double Degrees_To_Radians(double degrees) { return degrees * 0.017453292519943295; }

}  // namespace vesk
