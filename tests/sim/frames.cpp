// The frames of the tests and of the simulated receiver.
#include "frames.h"

namespace vesk::sim {

std::string PlainFrame(uint8_t id, const std::string& data, uint8_t checksum_delta) {
  unsigned sum = id + static_cast<unsigned>(data.size());
  for (char c : data) sum += static_cast<uint8_t>(c);
  const auto checksum = static_cast<uint8_t>((256 - (sum & 0xFF)) + checksum_delta);
  std::string out = "\x10";
  out += static_cast<char>(id);
  out += static_cast<char>(data.size() & 0xFF);
  out += data;
  out += static_cast<char>(checksum);
  out += "\x10\x03";
  return out;
}

std::string EncodeFrame(uint8_t id, const std::string& data, uint8_t checksum_delta) {
  const std::string plain = PlainFrame(id, data, checksum_delta);
  // The id and the closing DLE ETX go as they are.
  std::string out = plain.substr(0, 2);
  for (std::size_t i = 2; i + 2 < plain.size(); ++i) {
    out += plain[i];
    if (plain[i] == '\x10') out += plain[i];
  }
  out += "\x10\x03";
  return out;
}

std::vector<Frame> FrameParser::Feed(const std::string& bytes) {
  std::vector<Frame> out;
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::Idle:
        if (b == 0x10) state_ = State::Id;
        break;
      case State::Id:
        if (b == 0x10) break;  // DLE DLE outside a frame: still waiting for an id
        id_ = b;
        body_.clear();
        state_ = State::Body;
        break;
      case State::Body:
        if (b == 0x10)
          state_ = State::BodyDle;
        else
          body_ += ch;
        break;
      case State::BodyDle:
        if (b == 0x10) {
          body_ += ch;
          state_ = State::Body;
        } else if (b == 0x03) {
          state_ = State::Idle;
          // body: size, data, checksum
          if (body_.size() >= 2 && static_cast<uint8_t>(body_[0]) == body_.size() - 2) {
            Frame f;
            f.id = id_;
            f.data = body_.substr(1, body_.size() - 2);
            unsigned sum = id_;
            for (char c : body_) sum += static_cast<uint8_t>(c);
            f.checksum_ok = (sum & 0xFF) == 0;
            out.push_back(std::move(f));
          }
        } else {
          // A lone DLE: the start of another frame whose id is this byte.
          id_ = b;
          body_.clear();
          state_ = State::Body;
        }
        break;
    }
  }
  return out;
}

}  // namespace vesk::sim
