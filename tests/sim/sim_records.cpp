// Record builders and readers of the simulated receiver.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "simulated_receiver.h"

namespace vesk::sim {
namespace {

// Returns n copies of c; every caller passes a count of zero or more.
std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Four fixed bytes, built with an explicit length; they go twice into the shared D108-D110 middle
// and once more into D110.
const std::string kNoValue("\x51\x59\x04\x69", 4);

// Default bytes of each type (a receiver's record with nothing filled in).
std::string DefaultRecord(const std::string& t) {
  // d100 is 58 bytes: 6 spaces for the name at byte 1, 12 NULs holding latitude at 7, longitude at
  // 11 and four more bytes, then 40 spaces for the comment at 19, matching the default Layout.
  const std::string d100 = Rep(' ', 6) + Rep('\0', 12) + Rep(' ', 40);
  // d151 extends d100 to 126 bytes; its final byte is the only difference between D151 and D152.
  const std::string d151 = Rep(' ', 6) + Rep('\0', 12) + Rep(' ', 40) + Rep('\0', 4) + Rep(' ', 30) +
                           Rep(' ', 24) + "  " + Rep('\0', 2) + "  " + std::string("\0\x02", 2);
  std::string d152 = d151;
  d152.back() = '\x04';
  // sub18 holds 18 bytes, 6 NULs then 12 0xFF, so with the 6-byte prefix the position starts at
  // byte 25, as LayoutOf gives for D108-D110.
  const std::string sub18 = Rep('\0', 6) + Rep('\xFF', 12);
  const std::string d108_mid = sub18 + Rep('\0', 8) + kNoValue + kNoValue + Rep('\0', 4) + Rep(' ', 4);
  // Each fixed-width type is d100 followed by its own tail; the variable types carry a default
  // tail that MakeWaypoint cuts off at byte var.
  if (t == "D100") return d100;
  if (t == "D101") return d100 + Rep('\0', 4) + "\x12";
  if (t == "D102") return d100 + Rep('\0', 4) + std::string("\x12\0", 2);
  if (t == "D103") return d100 + Rep('\0', 2);
  if (t == "D104") return d100 + Rep('\0', 4) + std::string("\x12\0\x03", 3);
  if (t == "D105") return Rep('\0', 8) + std::string("\x12\0\0", 3);
  if (t == "D106") return Rep('\0', 22) + std::string("\x12\0\0\0", 4);
  if (t == "D107") return d100 + Rep('\0', 7);
  if (t == "D108") return std::string("\0\xFF\0\x60\x12\0", 6) + d108_mid + Rep('\0', 6);
  if (t == "D109") return std::string("\x01\0\x1F\x70\x12\0", 6) + d108_mid + Rep('\xFF', 4) + Rep('\0', 6);
  if (t == "D110")
    return std::string("\x01\0\0\x80\x12\0", 6) + d108_mid + Rep('\xFF', 4) + kNoValue + Rep('\xFF', 4) +
           Rep('\0', 2) + Rep('\0', 6);
  if (t == "D150")
    return Rep(' ', 6) + "  " + "\x04" + Rep('\0', 10) + Rep(' ', 24) + "  " + Rep(' ', 30) + Rep(' ', 40);
  if (t == "D151") return d151;
  if (t == "D152") return d152;
  if (t == "D154") return d152 + std::string("\x12\0", 2);
  if (t == "D155") return d152 + std::string("\x12\0\x03", 3);
  // A type not listed here throws, so MakeWaypoint rejects it before any field is written.
  throw std::invalid_argument("unknown waypoint type " + t);
}

// Where a type keeps its fields: 1-based positions; var > 0 for types whose
// name (and comment for D108-D110) are NUL-ended strings from byte var on.
struct Layout {
  // 1-based byte offsets of each field; 0 marks a field the type does not place at a fixed offset.
  int name, position, comment, var;
};

Layout LayoutOf(const std::string& t) {
  if (t == "D105") return {0, 1, 0, 11};
  if (t == "D106") return {0, 15, 0, 25};
  if (t == "D108") return {0, 25, 0, 49};
  if (t == "D109") return {0, 25, 0, 53};
  if (t == "D110") return {0, 25, 0, 63};
  if (t == "D150") return {1, 10, 76, 0};
  // Every type not listed above, whether known or not, gets the d100 layout: name at 1, position
  // at 7, comment at 19.
  return {1, 7, 19, 0};
}

// Writes v little-endian at 1-based pos through operator[], so r must already hold bytes pos to
// pos+3, as the default records do.
void PutI32(std::string& r, int pos, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) r[static_cast<size_t>(pos - 1 + i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Reads a little-endian int32 through at(), so a record shorter than pos+3 bytes throws
// std::out_of_range.
int32_t GetI32(const std::string& r, int pos) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(static_cast<uint8_t>(r.at(static_cast<size_t>(pos - 1 + i)))) << (8 * i);
  return static_cast<int32_t>(u);
}

// Truncates or space-pads text to exactly width bytes and replaces that many, so the record length
// does not change.
void PutText(std::string& r, int pos, int width, const std::string& text) {
  std::string t = text.substr(0, static_cast<size_t>(width));
  t.resize(static_cast<size_t>(width), ' ');
  r.replace(static_cast<size_t>(pos - 1), static_cast<size_t>(width), t);
}

}  // namespace

// 2^31 semicircles make 180 degrees, rounded to the nearest unit; for example 45 degrees gives
// 536870912 and -90 gives -1073741824.
int32_t DegreesToSemicircles(double deg) {
  return static_cast<int32_t>(std::llround(deg * 2147483648.0 / 180.0));
}

double SemicirclesToDegrees(int32_t sc) { return sc * 180.0 / 2147483648.0; }

// Builds the type's default record, writes both coordinates, then either overwrites the fixed name
// and comment fields or rebuilds the NUL-ended tail.
std::string MakeWaypoint(const std::string& type, const std::string& name, double lat_deg, double lon_deg,
                         const std::string& comment) {
  std::string r = DefaultRecord(type);
  const Layout l = LayoutOf(type);
  PutI32(r, l.position, DegreesToSemicircles(lat_deg));
  PutI32(r, l.position + 4, DegreesToSemicircles(lon_deg));
  if (l.var == 0) {
    PutText(r, l.name, 6, name);
    PutText(r, l.comment, 40, comment);
    return r;
  }
  // The variable part: the name, then (D108-D110) the comment, then the
  // type's remaining empty strings.
  const std::string fixed = r.substr(0, static_cast<size_t>(l.var - 1));
  // Only D108-D110 have var of 49 or more, so only they carry a comment string.
  const bool has_comment = l.var >= 49;
  const int strings = type == "D105" ? 1 : (type == "D106" ? 2 : 6);
  std::string out = fixed + name + '\0';
  int written = 1;
  if (has_comment) {
    out += comment + '\0';
    ++written;
  }
  // The remaining strings are empty: D105 adds none, D106 one NUL, D108-D110 four. For example
  // D108 keeps 48 fixed bytes, then name, NUL, comment, NUL and four NULs.
  out += Rep('\0', strings - written);
  return out;
}

std::string MakeRouteHeader(const std::string& type, uint8_t number, const std::string& name_or_comment) {
  // D200 is the route number alone, D201 the number and a 20-byte space-padded text, D202 the text
  // ended by a NUL.
  if (type == "D200") return std::string(1, static_cast<char>(number));
  if (type == "D201") {
    std::string r(1, static_cast<char>(number));
    r += Rep(' ', 20);
    PutText(r, 2, 20, name_or_comment);
    return r;
  }
  if (type == "D202") return name_or_comment + '\0';
  throw std::invalid_argument("unknown route header type " + type);
}

// Two leading bytes, 6 NULs, 12 0xFF bytes, then the NUL-ended ident.
std::string MakeRouteLink(const std::string& ident) {
  return std::string("\x03\0", 2) + Rep('\0', 6) + Rep('\xFF', 12) + ident + '\0';
}

std::string WaypointName(const std::string& type, const std::string& record) {
  const Layout l = LayoutOf(type);
  // Fixed names lose trailing spaces; variable names run from byte var to the first NUL, or to the
  // end if there is none.
  if (l.var == 0) {
    std::string n = record.substr(static_cast<size_t>(l.name - 1), 6);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  }
  const size_t start = static_cast<size_t>(l.var - 1);
  const size_t end = record.find('\0', start);
  return record.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::pair<double, double> WaypointPosition(const std::string& type, const std::string& record) {
  const Layout l = LayoutOf(type);
  return {SemicirclesToDegrees(GetI32(record, l.position)),
          SemicirclesToDegrees(GetI32(record, l.position + 4))};
}

// Keys in array order; wpt_type appears twice, after A100 and after hdr_type, and D210 is appended
// only for A201.
std::vector<std::string> StandardProtocols(const std::string& wpt_type, const std::string& hdr_type,
                                           const std::string& route_protocol, const std::string& link,
                                           const std::string& command) {
  std::vector<std::string> keys = {"P000",   link,           command,  "A100",
                                   wpt_type, route_protocol, hdr_type, wpt_type};
  if (route_protocol == "A201") keys.push_back("D210");
  return keys;
}

// Each key becomes its first character and the rest of the key read as a number, 16-bit
// little-endian; for example "A100" gives 'A', 0x64, 0x00. A key whose rest does not begin with a
// number makes std::stoi throw.
std::string EncodeProtocolArray(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    if (k.size() < 2) throw std::invalid_argument("bad protocol key " + k);
    const int n = std::stoi(k.substr(1));
    out += k[0];
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
  }
  return out;
}

std::vector<std::string> MakeWaypoints(int n, const std::string& type) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    char name[16];
    // Names run WP0001, WP0002 and so on; the modulo wraps the 10000th name to WP0000.
    std::snprintf(name, sizeof name, "WP%04d", (i + 1) % 10000);
    // Latitude stays within [-80, 80) and longitude within [-179, 179); for example i = 1 gives
    // -72.876543 and -165.345679.
    const double lat = -80.0 + std::fmod(i * 7.123457, 160.0);
    const double lon = -179.0 + std::fmod(i * 13.654321, 358.0);
    out.push_back(MakeWaypoint(type, name, lat, lon, "Waypoint " + std::to_string(i + 1)));
  }
  return out;
}

std::vector<RouteItem> MakeRoutes(int routes, int points, const std::string& wpt_type,
                                  const std::string& hdr_type, const std::string& route_protocol) {
  std::vector<RouteItem> out;
  for (int r = 1; r <= routes; ++r) {
    // The route number is cast to uint8_t, so route 256 is numbered 0.
    out.push_back({RouteItem::Kind::Header,
                   MakeRouteHeader(hdr_type, static_cast<uint8_t>(r), "ROUTE " + std::to_string(r))});
    for (int p = 1; p <= points; ++p) {
      // Under A201 a link item sits between consecutive points, never before the first one.
      if (p > 1 && route_protocol == "A201") out.push_back({RouteItem::Kind::Link, MakeRouteLink()});
      const std::string name = "R" + std::to_string(r) + "P" + std::to_string(p);
      out.push_back({RouteItem::Kind::Waypoint, MakeWaypoint(wpt_type, name, 10.0 + r + p * 0.01, 20.0 + p)});
    }
  }
  return out;
}

// Packet ids of each link: L001 gets the first set, every other link the second.
LinkPids PidsOf(Link link) {
  if (link == Link::L001) return {10, 12, 27, 29, 30, 35, 98};
  return {11, 12, 35, 37, 39, 43, 0};
}

// The pair is (waypoint download command, route download command), in the order the constructor
// unpacks it.
std::pair<uint8_t, uint8_t> CommandsOf(Command command) {
  if (command == Command::A010) return {7, 4};
  return {21, 8};
}

// Keeps the data of the upload's packets whose id is the link's waypoint id, in arrival order.
std::vector<std::string> Upload::Waypoints(Link link) const {
  const LinkPids p = PidsOf(link);
  std::vector<std::string> out;
  for (const Frame& f : packets)
    if (f.id == p.wpt) out.push_back(f.data);
  return out;
}

// Maps each packet to an item kind by its id under the given link; packets with other ids are
// dropped.
std::vector<RouteItem> Upload::RouteItems(Link link) const {
  const LinkPids p = PidsOf(link);
  std::vector<RouteItem> out;
  for (const Frame& f : packets) {
    if (f.id == p.rte_hdr)
      out.push_back({RouteItem::Kind::Header, f.data});
    else if (f.id == p.rte_wpt)
      out.push_back({RouteItem::Kind::Waypoint, f.data});
    else if (f.id == p.rte_link)
      out.push_back({RouteItem::Kind::Link, f.data});
  }
  return out;
}

}  // namespace vesk::sim
