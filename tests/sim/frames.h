#pragma once
// Garmin serial frames as the tests and the simulated receiver build and read
// them: one framer, written apart from the program's packet layer so that it
// checks that layer rather than mirroring it.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::sim {

// One packet, unstuffed: id and data. `checksum_ok` is false for a frame that
// came with a wrong checksum.
struct Frame {
  uint8_t id = 0;
  std::string data;
  bool checksum_ok = true;
  bool operator==(const Frame&) const = default;
};

// The bytes of a frame as they go on the line: DLE, id, size, data, checksum,
// DLE, ETX, with every 16 among size, data and checksum doubled. A non-zero
// `checksum_delta` is added to the right checksum (to build a wrong one).
std::string EncodeFrame(uint8_t id, const std::string& data, uint8_t checksum_delta = 0);

// The same frame before stuffing, as the program keeps a packet it builds or
// takes off the line.
std::string PlainFrame(uint8_t id, const std::string& data, uint8_t checksum_delta = 0);

// Incremental parser of line bytes. Bytes outside a frame are skipped; a DLE
// followed by anything but DLE or ETX inside a frame starts a new frame; a
// frame whose size byte disagrees with its length is dropped.
class FrameParser {
 public:
  // Appends bytes and returns the frames completed by them.
  std::vector<Frame> Feed(const std::string& bytes);

 private:
  enum class State { Idle, Id, Body, BodyDle };
  State state_ = State::Idle;
  uint8_t id_ = 0;
  std::string body_;
};

}  // namespace vesk::sim
