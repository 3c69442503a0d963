// The receive side of the packet layer: any bytes from the line, in any
// chunks, through the data-arrival event and Receive_Packet with any expected
// id.
//
// Input: a mode byte, then
//   raw (mode bit 0 clear): operations until the input ends:
//     0-4 feed: a length byte and that many bytes, read by one data-arrival event
//     5   Receive_Packet(-1);  6 Receive_Packet(next byte)
//     7   the caller empties InBuffer (as before a product request)
//   frames (mode bit 0 set): a count byte, that many frames (kind byte, id
//     byte, counted data, and when kind & 2 counted noise without DLE put
//     before the frame; kind & 1: a wrong checksum; kind & 4: a damaged copy
//     of the frame, damaged as (kind >> 3) % 6 says, put before it, and a
//     frame cut off is followed by the flush of a retry), put on the line as
//     a receiver does; then chunk bytes: each feeds (b & 63) + 1 bytes of the
//     line, and b & 64 takes every frame that can be taken after it. What the
//     chunks leave is fed at the end. Every frame must come out whole, in
//     order; the only others are frames that damage happened to form.
#include <set>
#include <string>
#include <vector>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "fuzz_support.h"
#include "shell/window1.h"
#include "simulated_receiver.h"

namespace {

using namespace vesk;
using fuzz::Check;

bool ChecksumRight(const std::string& frame) {
  unsigned sum = 0;
  for (std::size_t i = 1; i + 2 < frame.size(); ++i) sum += static_cast<uint8_t>(frame[i]);
  return sum % 256 == 0;
}

// InBuffer holds whole frames only, each opened by DLE and closed by DLE ETX
// where its size says; DataReceivedFlag tells whether one waits. Returns the
// length of the whole frames.
std::size_t CheckBufferShape() {
  std::size_t pos = 0;
  while (pos < InBuffer.size()) {
    Check(InBuffer[pos] == 16, "a frame in InBuffer starts with DLE");
    Check(InBuffer.size() - pos >= 6, "InBuffer holds no part of a frame");
    const std::size_t length = static_cast<uint8_t>(InBuffer[pos + 2]) + 6u;
    Check(InBuffer.size() - pos >= length, "InBuffer holds no part of a frame");
    Check(InBuffer[pos + length - 2] == 16 && InBuffer[pos + length - 1] == 3,
          "a whole frame in InBuffer ends with DLE ETX");
    pos += length;
  }
  Check(DataReceivedFlag == !InBuffer.empty(), "DataReceivedFlag is up exactly while a frame waits");
  return pos;
}

void Feed(const std::string& bytes) {
  Window1().Serial1.InjectForTest(bytes);
  Window1().Serial1_DataAvailable();
}

// Bytes fed and taken since InBuffer was last emptied by a caller.
struct Tally {
  std::size_t fed = 0, taken = 0;
};

// One Receive_Packet with the checks of what it may do.
bool Receive(int32_t expected, Tally& tally) {
  const std::string before = InBuffer;
  const bool flagBefore = DataReceivedFlag;
  const int messagesBefore = fuzz::Quiet().Messages;
  const bool ok = Receive_Packet(expected);
  const int messages = fuzz::Quiet().Messages - messagesBefore;
  if (LastReceiveOutcome() == ReceiveOutcome::NothingTaken) {
    Check(!ok && InBuffer == before && DataReceivedFlag == flagBefore && messages == 0,
          "a Receive_Packet that takes nothing changes nothing");
    Check(!flagBefore || before.size() < 6 || before.size() < static_cast<uint8_t>(before[2]) + 6u,
          "Receive_Packet takes a whole frame when one is there");
    return false;
  }
  const std::size_t length = before.size() - InBuffer.size();
  tally.taken += length;
  Check(flagBefore, "Receive_Packet takes a frame only after a frame end");
  Check(length == static_cast<std::size_t>(DataLength) + 6 && Packet == before.substr(0, length) &&
            InBuffer == before.substr(length),
        "Receive_Packet takes exactly the first frame off InBuffer");
  Check(PacketID == static_cast<uint8_t>(Packet[1]) && DataLength == static_cast<uint8_t>(Packet[2]),
        "PacketID and DataLength are those of the frame taken");
  Check(DataReceivedFlag == !InBuffer.empty(), "DataReceivedFlag stays true while bytes remain");
  if (LastReceiveOutcome() == ReceiveOutcome::ChecksumWrong) {
    Check(!ok && !ChecksumRight(Packet) && messages == 1, "a wrong checksum is reported once");
  } else {
    Check(ChecksumRight(Packet) && messages == 0, "a frame taken as sound has a right checksum");
    Check(ok == (expected == -1 || expected == PacketID), "the result follows the expected id");
  }
  return ok;
}

void Raw(fuzz::Input& in) {
  Tally tally;
  while (!in.Empty()) {
    const uint8_t op = in.Byte() % 8;
    if (op <= 4) {
      const std::string bytes = in.Counted();
      const bool flagBefore = DataReceivedFlag;
      const std::string before = InBuffer;
      const std::size_t wholeBefore = CheckBufferShape();
      Feed(bytes);
      tally.fed += bytes.size();
      // Dropping the start of a frame that cannot be one may empty the buffer
      // and clear the flag; a frame whose end has arrived is never dropped.
      Check(!flagBefore || DataReceivedFlag || wholeBefore == 0,
            "a read never clears DataReceivedFlag while a whole frame waits");
      Check(
          CheckBufferShape() >= wholeBefore && InBuffer.compare(0, wholeBefore, before, 0, wholeBefore) == 0,
          "a read keeps the whole frames that wait");
    } else if (op == 5) {
      Receive(-1, tally);
    } else if (op == 6) {
      Receive(in.Byte(), tally);
    } else {
      Empty_InBuffer();
      tally = {};
    }
    Check(InBuffer.size() + tally.taken <= tally.fed, "InBuffer never holds more than was fed");
    CheckBufferShape();
  }
}

// A part of the line: bytes fed to the program, or the flush of a retry.
struct Piece {
  std::string bytes;
  bool flush = false;
};

void Frames(fuzz::Input& in) {
  std::vector<sim::Frame> sent;
  std::vector<Piece> line(1);
  // What each position of a piece holds.
  enum class At { FrameEnd, InsideFrame, Noise, Damage };
  std::vector<std::vector<At>> at(1);
  auto put = [&](const std::string& bytes, At inside, At last) {
    line.back().bytes += bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) at.back().push_back(i + 1 == bytes.size() ? last : inside);
  };
  int damages = 0;
  const int count = in.Byte() % 16;
  for (int i = 0; i < count; ++i) {
    sim::Frame frame;
    const uint8_t kind = in.Byte();
    // No packet is numbered 3 or 16: DLE ETX and DLE DLE never open a frame.
    frame.id = in.Byte();
    if (frame.id == 3 || frame.id == 16) frame.id ^= 0x40;
    frame.data = in.Counted();
    // Noise before the frame: anything but DLE, which would open a frame.
    std::string noise = (kind & 2) ? in.Counted() : std::string();
    std::erase(noise, '\x10');
    frame.checksum_ok = (kind & 1) == 0;
    const std::string bytes = sim::EncodeFrame(frame.id, frame.data, frame.checksum_ok ? 0 : 1 + kind / 4);
    if (kind & 4) {
      const auto damage = static_cast<sim::Damage>((kind >> 3) % 6);
      put(sim::Damaged(bytes, damage), At::Damage, At::Damage);
      ++damages;
      // A frame cut off may end inside a stuffed pair, where the next DLE
      // would read as its twin: the receiver's silence makes the host retry,
      // and the retry flushes the line.
      if (damage == sim::Damage::Cut) {
        line.push_back({"", true});
        at.emplace_back();
      }
    }
    put(noise, At::Noise, At::Noise);
    put(bytes, At::InsideFrame, At::FrameEnd);
    sent.push_back(frame);
  }
  std::vector<sim::Frame> received;
  Tally tally;
  auto takeAll = [&] {
    for (;;) {
      const bool ok = Receive(-1, tally);
      if (LastReceiveOutcome() == ReceiveOutcome::NothingTaken) return;
      received.push_back({static_cast<uint8_t>(PacketID), Packet.substr(3, DataLength), ok});
    }
  };
  for (std::size_t p = 0; p < line.size(); ++p) {
    if (line[p].flush) Flush_Line();
    const std::string& bytes = line[p].bytes;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t chunk = bytes.size() - pos;
      bool take = true;
      if (!in.Empty()) {
        const uint8_t b = in.Byte();
        chunk = std::min<std::size_t>(chunk, (b & 63) + 1u);
        take = (b & 64) != 0;
      }
      Feed(bytes.substr(pos, chunk));
      pos += chunk;
      tally.fed += chunk;
      if (at[p][pos - 1] == At::FrameEnd)
        Check(DataReceivedFlag, "a read that ends with a frame end sets DataReceivedFlag");
      CheckBufferShape();  // and the flag is up only while a whole frame waits
      if (take) takeAll();
    }
  }
  takeAll();
  Check(InBuffer.empty() && !DataReceivedFlag, "every frame is taken");
  // The frames sent come out whole and in order; between them only frames
  // that damage formed, a few for each damage at most.
  std::size_t next = 0, others = 0, othersWrong = 0;
  for (const sim::Frame& frame : received) {
    if (next < sent.size() && frame == sent[next]) {
      ++next;
    } else {
      ++others;
      othersWrong += !frame.checksum_ok;
    }
  }
  Check(next == sent.size(), "every frame sent comes out whole and in order");
  Check(others <= static_cast<std::size_t>(2 * damages), "no frame comes out that the line did not bring");
  std::size_t wrong = othersWrong;
  for (const sim::Frame& frame : sent) wrong += !frame.checksum_ok;
  Check(fuzz::Quiet().Messages == static_cast<int>(wrong), "each wrong checksum brings one message");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  fuzz::StartApplication();
  Window1();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  Empty_InBuffer();
  TraceArray.clear();
  fuzz::Quiet().Messages = 0;
  const uint8_t mode = in.Byte();
  TraceFlag = (mode & 2) != 0;
  if (mode & 1)
    Frames(in);
  else
    Raw(in);
  return 0;
}
