#include "device/packet_layer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/link_state.h"
#include "documents/preference_state.h"
#include "platform/exceptions.h"
#include "platform/serial.h"
#include "platform/ticks.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

constexpr char kDle = 16;
constexpr char kEtx = 3;

int32_t replyWaitBase = 300;
ReceiveOutcome lastOutcome = ReceiveOutcome::NothingTaken;

// The last byte put into InBuffer is a 16 of a frame's size, data or checksum
// whose stuffed twin has not arrived yet.
bool twinPending = false;

uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<uint8_t>(s[i]); }

// InBuffer holds whole frames, de-stuffed, then the de-stuffed start of the
// frame still arriving. Walking the whole frames by their size bytes finds
// where that start begins.
std::size_t wholeFramesLength(const std::string& buffer) {
  std::size_t pos = 0;
  while (buffer.size() - pos >= 3) {
    std::size_t length = byteAt(buffer, pos + 2) + 6u;
    if (buffer.size() - pos < length) break;
    pos += length;
  }
  return pos;
}

// Bytes that cannot belong to a frame (a lone 16 inside it, or no DLE ETX
// where the size says the frame ends) are not a packet: they are dropped
// rather than left to shift every later frame.
void dropFrameFrom(std::size_t frameStart) {
  InBuffer.resize(frameStart);
  if (InBuffer.empty()) DataReceivedFlag = false;
}

// Puts one byte from the line into InBuffer, de-stuffing it as it arrives.
// frameStart is where the frame being received begins in InBuffer.
void takeByte(std::size_t& frameStart, char c) {
  if (twinPending) {
    twinPending = false;
    if (c == kDle) return;  // the stuffed twin
    dropFrameFrom(frameStart);
    return;
  }
  const std::size_t pos = InBuffer.size() - frameStart;  // 0-based, in the de-stuffed frame
  if (pos == 0) {
    if (c == kDle) InBuffer += c;  // anything else before a frame is noise
    return;
  }
  if (pos == 1) {  // the packet id is never stuffed
    InBuffer += c;
    return;
  }
  const std::size_t size = pos == 2 ? static_cast<uint8_t>(c) : byteAt(InBuffer, frameStart + 2);
  if (pos <= size + 3) {  // size, data and checksum
    InBuffer += c;
    if (c == kDle) twinPending = true;
    return;
  }
  const char expected = pos == size + 4 ? kDle : kEtx;
  if (c != expected) {
    dropFrameFrom(frameStart);
    if (c == kDle) InBuffer += c;  // may open the next frame
    return;
  }
  InBuffer += c;
  if (c == kEtx) frameStart = InBuffer.size();
}

// Line bytes still to come before the frame now arriving can end: at least
// this many, since a doubled 16 among them adds one. 0 when no frame is partly in.
std::size_t bytesToFrameEnd() {
  const std::size_t start = wholeFramesLength(InBuffer);
  const std::size_t have = InBuffer.size() - start;
  if (have == 0) return 0;
  const std::size_t length = have >= 3 ? byteAt(InBuffer, start + 2) + 6u : 6u;
  return (length > have ? length - have : 0) + (twinPending ? 1 : 0);
}

}  // namespace

// The data-arrival event: runs only inside Serial1.Poll, during a wait.
void Window1Class::Serial1_DataAvailable() {
  const std::string bytes = Serial1.ReadAll();
  if (InBuffer.empty()) twinPending = false;  // a caller emptied it: the next byte starts afresh
  std::size_t frameStart = wholeFramesLength(InBuffer);
  for (char c : bytes) takeByte(frameStart, c);
  // A frame end has arrived when the read leaves the buffer ending with a
  // whole frame; a read that also brings the start of the next one waits for
  // that one to end.
  if (!InBuffer.empty() && frameStart == InBuffer.size()) DataReceivedFlag = true;
}

void Format_Packet(int32_t id, const std::string& data) {
  if (data.size() > 255) throw OutOfBoundsException("A packet holds at most 255 data bytes.");
  PacketID = id;
  DataLength = static_cast<int32_t>(data.size());
  Packet = std::string{kDle, static_cast<char>(id), static_cast<char>(DataLength)} + data +
           std::string{'\0', kDle, kEtx};
  CheckSum(false);
  // Stuffing: every 16 among size, data and checksum is doubled; the opening
  // DLE, the id and the closing DLE ETX never are.
  std::string line;
  line.reserve(Packet.size() * 2);
  for (std::size_t i = 0; i < Packet.size(); ++i) {
    line += Packet[i];
    if (i >= 2 && i + 2 < Packet.size() && Packet[i] == kDle) line += kDle;
  }
  Packet = line;
}

bool CheckSum(bool testing) {
  const std::size_t length = Packet.size();
  if (length < static_cast<std::size_t>(DataLength) + 6)
    throw OutOfBoundsException("The frame is shorter than its size says.");
  unsigned sum = 0;
  for (std::size_t i = 1; i + 3 < length; ++i) sum += byteAt(Packet, i);
  const auto checksum = static_cast<char>((((sum % 256) - 1) & 255) ^ 255);
  const auto place = static_cast<std::size_t>(DataLength) + 3;
  if (!testing) {
    Packet = Packet.substr(0, place) + checksum + Packet.substr(length - 2);
    return false;
  }
  if (checksum != Packet[place]) {
    Show_Message("A check sum error occurred in data received from the GPS.");
    return true;
  }
  return false;
}

void Send_Packet() {
  if (TraceFlag) Trace_Line("     Sent:" + Hex_String(Packet));
  Serial& serial = Window1().Serial1;
  serial.Write(Packet);
  serial.XmitWait();
  StartTime = Ticks();
  Poll_Serial_Until(StartTime, PreferenceWaitTime + replyWaitBase, true);
}

bool Receive_Packet(int32_t expected) {
  lastOutcome = ReceiveOutcome::NothingTaken;
  if (!DataReceivedFlag || InBuffer.size() < 6) return false;
  PacketID = byteAt(InBuffer, 1);
  DataLength = byteAt(InBuffer, 2);
  const auto length = static_cast<std::size_t>(DataLength) + 6;
  if (InBuffer.size() < length) return false;
  Packet = InBuffer.substr(0, length);
  if (TraceFlag) Trace_Line("Received:" + Hex_String(Packet));
  InBuffer.erase(0, length);
  if (InBuffer.empty()) DataReceivedFlag = false;
  if (CheckSum(true)) {
    lastOutcome = ReceiveOutcome::ChecksumWrong;
    return false;
  }
  lastOutcome = ReceiveOutcome::Taken;
  return expected == -1 || expected == PacketID;
}

ReceiveOutcome LastReceiveOutcome() { return lastOutcome; }

int32_t ReplyWaitBase() { return replyWaitBase; }
void SetReplyWaitBase(int32_t ticks) { replyWaitBase = ticks; }

void Poll_Serial_Until(int32_t start, int32_t limit, bool stopOnFrame) {
  Serial& serial = Window1().Serial1;
  auto ticksLeft = [&] { return static_cast<int64_t>(limit) - (static_cast<int64_t>(Ticks()) - start); };
  for (;;) {
    const int64_t left = ticksLeft();
    if (left <= 0 || (stopOnFrame && DataReceivedFlag)) return;
    // While a frame is partly in, the rest of it needs its time on the line:
    // sleeping through that time, rather than waking for every byte, spares a
    // slow line a wake-up per byte. The last byte is awaited on the line.
    const std::size_t toCome = bytesToFrameEnd();
    if (toCome > 1 && serial.Baud > 0) {
      const int64_t restUs = static_cast<int64_t>(toCome - 1) * 10'000'000 / serial.Baud;
      std::this_thread::sleep_for(std::chrono::microseconds(std::min(restUs, left * 1'000'000 / 60)));
    }
    // Poll blocks on the line for at most the time left, in milliseconds.
    serial.Poll(static_cast<int>(std::clamp<int64_t>((ticksLeft() * 1000 + 59) / 60, 1, 1 << 30)));
  }
}

std::string Id_Data(int32_t value) { return std::string{static_cast<char>(value & 0xFF), '\0'}; }

int32_t Packet_Data_Byte(int32_t k) {
  if (k < 0 || k >= DataLength || static_cast<std::size_t>(3 + k) >= Packet.size()) return -1;
  return static_cast<uint8_t>(Packet[static_cast<std::size_t>(3 + k)]);
}

std::string PreferencePortName() {
  std::optional<SerialPortInfo> port = SerialPortAt(PreferencePort);
  return port ? port->Name : std::string();
}

void Trace_Line(const std::string& line) {
  if (TraceFlag) TraceArray.push_back(line);
}

void Trace_Port_Line(const char* prefix) {
  if (TraceFlag) TraceArray.push_back(prefix + PreferencePortName());
}

std::string Hex_String(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    hex += digits[static_cast<uint8_t>(c) >> 4];
    hex += digits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

}  // namespace vesk
