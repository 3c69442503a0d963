// Writes the seed corpora of the fuzz targets from the simulated receiver's
// records and frames: make_corpus DIR writes DIR/<target>/<seed>.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "simulated_receiver.h"

namespace {

namespace fs = std::filesystem;
using vesk::sim::EncodeFrame;
using vesk::sim::MakeRouteHeader;
using vesk::sim::MakeRouteLink;
using vesk::sim::MakeWaypoint;

// The position of each type is the index a target reads from a type byte, so D100 is 0 and D155 is
// 15.
const std::vector<std::string> kWaypointTypes = {"D100", "D101", "D102", "D103", "D104", "D105",
                                                 "D106", "D107", "D108", "D109", "D110", "D150",
                                                 "D151", "D152", "D154", "D155"};

char TypeIndex(const std::string& type) {
  for (std::size_t i = 0; i < kWaypointTypes.size(); ++i)
    if (kWaypointTypes[i] == type) return static_cast<char>(i);
  // A type not in the list gives 0, the same as D100.
  return 0;
}
// The index is the type's fourth character as a digit, "D202" giving 2; the type must have at
// least four characters.
char RouteIndex(const std::string& type) { return static_cast<char>(type[3] - '0'); }

// A length byte, then the bytes, as the targets' Input::Counted reads them.
std::string Counted(const std::string& bytes) {
  return std::string(1, static_cast<char>(bytes.size())) + bytes;
}
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// Product and version go as low byte then high byte: 263 gives 7, 1 and 400 gives 144, 1; the
// description ends with a NUL.
std::string ProductData(int product, int version, const std::string& description) {
  return B({product & 255, product >> 8, version & 255, version >> 8}) + description + '\0';
}

// The target's folder is made on demand, and the file is written in binary so the bytes land
// unchanged.
void Write(const fs::path& dir, const std::string& target, const std::string& name,
           const std::string& bytes) {
  fs::create_directories(dir / target);
  std::ofstream(dir / target / name, std::ios::binary) << bytes;
}

void PacketStream(const fs::path& dir) {
  // An Ack (id 6) and a Product Data frame (id 255). The seed is mode 0 (raw), op 0 feeding both
  // frames at once, then op 6 with 6 and op 6 with 255, each taking one frame by its expected id.
  const std::string identify = EncodeFrame(6, B({254, 0})) + EncodeFrame(255, ProductData(263, 400, "ETREX"));
  // Raw: both frames in one read, then the Ack and the Product Data taken.
  Write(dir, "packet_stream", "identify", B({0, 0}) + Counted(identify) + B({6, 6, 6, 255}));
  // Raw: a frame whose data and checksum hold DLE, cut inside the doubled DLE.
  const std::string stuffed = EncodeFrame(27, B({16, 0}));
  // The first read stops after DLE, id, size and the first DLE of the doubled 16, so the twin
  // arrives in the next read. Mode 2 keeps the raw mode and sets TraceFlag; ops 1, 1 and 5 feed
  // both parts and take the frame.
  Write(dir, "packet_stream", "split_dle",
        B({2, 1}) + Counted(stuffed.substr(0, 4)) + B({1}) + Counted(stuffed.substr(4)) + B({5}));
  // Raw: noise, a frame with a wrong checksum, the caller emptying the buffer.
  Write(dir, "packet_stream", "bad_checksum",
        B({0, 3}) + Counted(B({0, 0xAA, 0x55}) + EncodeFrame(35, B({16, 16}), 1)) + B({5, 7, 4}) +
            Counted(EncodeFrame(12, B({7, 0}))) + B({6, 12}));
  // Frames: a download's packets in reads of 5 bytes, taken as they end.
  std::string frames = B({1, 4});
  // Mode 1 selects frames and 4 is the frame count; each frame is kind 0 (right checksum, no
  // noise, no damage), an id and counted data.
  frames += B({0, 6}) + Counted(B({254, 0}));
  frames += B({0, 27}) + Counted(B({3, 0}));
  frames += B({0, 35}) + Counted(MakeWaypoint("D108", "HOME", 47.5, 8.25, "GATE"));
  frames += B({0, 12}) + Counted(B({7, 0}));
  // Each chunk byte 68 feeds (68 & 63) + 1 = 5 bytes and, with bit 64 set, takes every whole frame
  // after the read; whatever the 40 chunks leave is fed at the end.
  for (int i = 0; i < 40; ++i) frames += B({64 + 4});
  Write(dir, "packet_stream", "download", frames);
  // Frames: noise before a frame, a wrong checksum, DLE in data and checksum.
  Write(dir, "packet_stream", "noise_and_bad_checksum",
        B({1, 3}) + B({2, 6}) + Counted(B({254, 0})) + Counted(B({0, 0xAA, 0x55, 0xFF})) + B({1, 35}) +
            Counted(B({16, 16})) + B({0, 27}) + Counted(B({0xD3, 0})) + B({3, 7, 19}));
}

// Each pair is a waypoint type and a route header type. The seed is their two indexes, a counted
// name, a counted route header and one waypoint record.
void FieldReaders(const fs::path& dir) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"D100", "D200"}, {"D103", "D201"}, {"D105", "D202"}, {"D108", "D202"},
      {"D109", "D201"}, {"D110", "D200"}, {"D151", "D202"}, {"D155", "D201"}};
  for (const auto& [type, route] : cases) {
    std::string header =
        route == "D202" ? MakeRouteHeader(route, 0, "HOME") : MakeRouteHeader(route, 7, "TRIP");
    Write(dir, "field_readers", type + "_" + route,
          std::string{TypeIndex(type), RouteIndex(route)} + Counted("NEWNAME") + Counted(header) +
              MakeWaypoint(type, "WPT1", 47.5, 8.25, "HELLO  "));
  }
}

// The set-up bytes of the conversions target, then its items.
std::string Conversion(const std::string& from, const std::string& to, const std::string& fromRoute,
                       const std::string& toRoute, int flags, const std::vector<std::string>& waypoints,
                       const std::vector<std::vector<std::string>>& routes) {
  // The set-up is eight bytes: the from and to type indexes, the from and to route indexes, the
  // flags, a zero and two 0x80 bytes.
  std::string out{TypeIndex(from),          TypeIndex(to),
                  RouteIndex(fromRoute),    RouteIndex(toRoute),
                  static_cast<char>(flags), 0,
                  static_cast<char>(0x80),  static_cast<char>(0x80)};
  // Each item is an opcode byte and a counted record: 0 a waypoint, 1 a route header, 2 each later
  // record of that route.
  for (const std::string& w : waypoints) out += B({0}) + Counted(w);
  for (const auto& route : routes) {
    out += B({1}) + Counted(route[0]);
    for (std::size_t i = 1; i < route.size(); ++i) out += B({2}) + Counted(route[i]);
  }
  return out;
}

void Conversions(const fs::path& dir) {
  // The flags are bits joined by |, and the 0 values stand for the bit being clear; a201 | toA200
  // | routeFlag gives 1 | 0 | 32 = 33.
  const int a200 = 0, a201 = 1, toA200 = 0, toA201 = 4, d210 = 16, routeFlag = 32;
  auto w = [](const std::string& type, const std::string& name) {
    return MakeWaypoint(type, name, 47.5, 8.25, "NOTE");
  };
  Write(
      dir, "conversions", "d108_to_d100",
      Conversion("D108", "D100", "D202", "D200", a201 | toA200 | routeFlag,
                 {w("D108", "Alpha"), w("D108", "Beta")},
                 {{MakeRouteHeader("D202", 0, "12"), w("D108", "Alpha"), MakeRouteLink(), w("D108", "Beta")},
                  {MakeRouteHeader("D202", 0, "TRIP"), w("D108", "Beta")}}));
  Write(dir, "conversions", "d100_to_d110",
        Conversion("D100", "D110", "D200", "D202", a200 | toA201 | d210 | routeFlag,
                   {w("D100", "ONE"), w("D100", "TWO")},
                   {{MakeRouteHeader("D200", 7, ""), w("D100", "ONE"), w("D100", "TWO")}}));
  std::string airport = w("D151", "KSEA");
  airport.back() = 0;  // class 0: airport
  Write(dir, "conversions", "d151_to_d155",
        Conversion("D151", "D155", "D201", "D201", a200 | toA200, {airport, w("D151", "USER")}, {}));
  std::string indexed = w("D103", "SYM");
  indexed[58] = 15;
  Write(dir, "conversions", "d103_to_d101",
        Conversion("D103", "D101", "D201", "D200", a200 | toA200 | routeFlag, {indexed},
                   {{MakeRouteHeader("D201", 3, "LOOP"), indexed, indexed}}));
  Write(dir, "conversions", "d109_to_d109",
        Conversion(
            "D109", "D109", "D202", "D202", a201 | toA201 | d210 | routeFlag, {w("D109", "Home")},
            {{MakeRouteHeader("D202", 0, "Home"), w("D109", "Home"), MakeRouteLink(), w("D109", "Home")}}));
}

void Identification(const fs::path& dir) {
  const std::string protocols = vesk::sim::EncodeProtocolArray(vesk::sim::StandardProtocols("D108"));
  // The description is built with length 13, so the inner NUL and "second" stay in it; ProductData
  // then adds the closing NUL.
  Write(dir, "identification", "product_and_list",
        B({1}) + Counted(ProductData(263, 400, std::string("ABCDEF\0second", 13))) + B({0}) +
            Counted(protocols));
  // An empty description gives product and version bytes followed by a lone NUL.
  Write(dir, "identification", "fallback_product", B({1}) + Counted(ProductData(8, 300, "")));
  Write(dir, "identification", "lower_and_bad_tags",
        B({0}) + Counted(B({'x', 5, 0, 'A', 0xE8, 3, 'D', 110, 0})) + B({0}) + Counted(B({'1', 5, 0})));
}

}  // namespace

// Exactly one argument, the output folder, is taken; anything else prints usage and returns 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " DIR\n";
    return 2;
  }
  const fs::path dir = argv[1];
  // Each writer makes its own target's folder, and a rerun replaces files of the same name, since
  // the stream opens for output and truncates.
  PacketStream(dir);
  FieldReaders(dir);
  Conversions(dir);
  Identification(dir);
  return 0;
}
