#include "device/packet_layer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/link_state.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/display_events.h"
#include "platform/exceptions.h"
#include "platform/serial.h"
#include "platform/ticks.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

constexpr char kDle = 16;
constexpr char kEtx = 3;

// The longest a wait blocks without looking at the windows' events.
constexpr int64_t kLongestNapUs = 50'000;
// The windows' events take a few milliseconds when they paint; they run
// inside a frame only when its rest needs the line at least this long.
constexpr int64_t kEventsMarginUs = 10'000;

constexpr int32_t kReplyWaitBase = 300;
int32_t replyWaitBase = kReplyWaitBase;
ReceiveOutcome lastOutcome = ReceiveOutcome::NothingTaken;

// The receiver's pace: the longest it has taken to answer since its
// identification began, in ticks; and the last Send_Packet's answer time,
// -1 when its wait did not end on a new frame.
int32_t slowestReply = 0;
int32_t lastReplyTicks = -1;
// Whether the last wait for a frame ran out, and so whether the answer of
// the attempt that Another_Attempt gives up may still come.
bool lastWaitRanOut = false;
bool answerMayComeLate = false;
// Bytes the data-arrival event has taken: a drain watches for new ones.
int64_t bytesArrived = 0;
std::chrono::steady_clock::time_point lastByteAt;
// When the last Send_Packet's write left the port, and how many times bytes
// had then formed no frame (see Bytes_Formed_No_Frame).
std::chrono::steady_clock::time_point sentAt;
int64_t unframedAtSend = 0;

uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<uint8_t>(s[i]); }

// The frame the line is bringing, gathered byte by byte and de-stuffed as it
// comes; each whole frame is appended to InBuffer. A damaged frame costs only
// itself: the bytes that follow it are read afresh, so the next good frame
// (a retransmission the Nak asked for) is taken whole. No packet id is 3 or
// 16, so DLE ETX and DLE DLE never open a frame.
class FrameGatherer {
 public:
  void Take(char c) {
    switch (state_) {
      case State::Between:
        if (c == kDle)
          state_ = State::Id;
        else
          ++unframed_;  // noise between frames
        return;
      case State::Id:
        if (c == kEtx || c == kDle) {
          ++unframed_;  // a DLE ETX alone; or DLE DLE, whose later DLE may open the frame
          if (c == kEtx) state_ = State::Between;
          return;
        }
        frame_.assign({kDle, c});
        state_ = State::Body;
        return;
      case State::Body:
        if (c == kDle) {
          state_ = State::BodyDle;
        } else if (Full()) {
          Drop();  // more bytes than the size allows
        } else {
          frame_ += c;
        }
        return;
      case State::BodyDle:
        if (c == kDle && !Full()) {  // a stuffed 16
          frame_ += c;
          state_ = State::Body;
        } else if (c == kEtx) {
          if (!Full()) return Drop();  // a DLE ETX before the size is reached ends a frame that lost bytes
          InBuffer += frame_;
          InBuffer += {kDle, kEtx};
          DataReceivedFlag = true;
          Forget();
        } else {
          // A DLE that is neither stuffed nor closing opens the next frame.
          Drop();
          state_ = State::Id;
          Take(c);
        }
        return;
    }
  }

  // Forgets the frame being gathered: the line was flushed or the buffer
  // emptied on purpose.
  void Forget() {
    state_ = State::Between;
    frame_.clear();
  }

  // How many times bytes arrived that formed no frame: noise, or a frame that
  // lost or gained bytes on the line.
  int64_t Unframed() const { return unframed_; }

  // Line bytes still to come before the frame being gathered can end: at
  // least this many. 0 when no frame is being gathered.
  std::size_t BytesToFrameEnd() const {
    if (state_ == State::Between) return 0;
    if (state_ == State::Id) return 5;  // id, size, checksum, DLE, ETX
    if (frame_.size() < 3) return 4;
    const std::size_t length = byteAt(frame_, 2) + 6u;
    const std::size_t have = frame_.size() + (state_ == State::BodyDle ? 1 : 0);
    return length > have ? length - have : 1;
  }

 private:
  enum class State { Between, Id, Body, BodyDle };
  // DLE, id, size, the data and the checksum are in.
  bool Full() const { return frame_.size() >= 3 && frame_.size() == byteAt(frame_, 2) + 4u; }

  void Drop() {
    ++unframed_;
    Forget();
  }

  State state_ = State::Between;
  std::string frame_;  // de-stuffed, from the opening DLE
  int64_t unframed_ = 0;
};

FrameGatherer gatherer;

bool wholeFrameWaiting() { return InBuffer.size() >= 6 && InBuffer.size() >= byteAt(InBuffer, 2) + 6u; }

// The events of the windows run while the link waits, at most once in
// kEventsEvery ticks: often enough for a window that paints and answers its
// desktop, and not so often that they cost much.
constexpr int32_t kEventsEvery = 3;
int32_t lastEventsTick = -kEventsEvery;

void runLinkEvents() {
  const int32_t now = Ticks();
  if (now - lastEventsTick < kEventsEvery) return;
  lastEventsTick = now;
  DoDisplayEvents();
}

}  // namespace

// The data-arrival event: runs only inside Serial1.Poll, during a wait.
void Window1Class::Serial1_DataAvailable() {
  const std::string bytes = Serial1.ReadAll();
  bytesArrived += static_cast<int64_t>(bytes.size());
  if (!bytes.empty()) lastByteAt = std::chrono::steady_clock::now();
  for (char c : bytes) gatherer.Take(c);
}

void Empty_InBuffer() {
  InBuffer.clear();
  DataReceivedFlag = false;
  gatherer.Forget();
}

void Flush_Line() {
  Window1().Serial1.Flush();
  gatherer.Forget();
}

bool Line_Lost() { return Window1().Serial1.LineLost(); }

void Show_Link_Failure(const std::string& failure) {
  SetApplicationCursor(MouseCursor::Standard);
  Show_Message(Line_Lost() ? "The GPS is not communicating with your computer." : failure);
}

namespace {

// The quiet time of a drain: see Another_Attempt. At fast rates 100
// characters would shrink below a busy machine's delays in handing bytes
// on, hence the floor.
constexpr int64_t kQuietChars = 100;
constexpr int64_t kShortestQuietMs = 20;
// A line that never falls quiet (noise, a receiver streaming other packets)
// is given up on this long after the quiet time; the attempt that follows
// deals with what it brings.
constexpr int64_t kLongestDrainMs = 2000;

int64_t ticksToMs(int64_t ticks) { return (ticks * 1000 + 59) / 60; }

int64_t quietMs() {
  const int64_t line = std::max(kShortestQuietMs, Window1().Serial1.LineMs(kQuietChars));
  return std::max(line, std::min(ticksToMs(slowestReply) + line, ticksToMs(Reply_Wait())));
}

bool isAnswer(int32_t id) { return id == Pid_Ack_Byte || id == Pid_Nak_Byte; }

// The sum of a whole frame's id, size, data and checksum is 0 mod 256 when
// its checksum is right.
bool frameSound(const std::string& frame) {
  unsigned sum = 0;
  for (std::size_t i = 1; i + 2 < frame.size(); ++i) sum += byteAt(frame, i);
  return sum % 256 == 0;
}

// Lets the line run until it has been quiet for the quiet time (on a line
// that never falls quiet, kLongestDrainMs longer at most), or until `done`
// says so; at once when the line is lost.
template <typename Done>
void runUntilQuiet(Done done) {
  Serial& serial = Window1().Serial1;
  if (!serial.IsOpen()) return;
  using Clock = std::chrono::steady_clock;
  const auto gap = std::chrono::milliseconds(quietMs());
  const Clock::time_point giveUp = Clock::now() + gap + std::chrono::milliseconds(kLongestDrainMs);
  Clock::time_point quietSince = Clock::now();
  int64_t seen = bytesArrived;
  while (!serial.LineLost() && !done()) {
    const Clock::time_point now = Clock::now();
    if (bytesArrived != seen) {
      seen = bytesArrived;
      quietSince = now;
    }
    const Clock::time_point end = std::min(quietSince + gap, giveUp);
    if (now >= end) break;
    runLinkEvents();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    serial.Poll(static_cast<int>(std::min<int64_t>(left, kLongestNapUs / 1000)));
  }
}

// Lets what the line brings go by until it has been quiet (runUntilQuiet),
// then drops the frames in InBuffer that `dropped` names and the frame half
// in; the others stay, in their order. The sound Acks and Naks dropped are
// appended to letGo when it is given.
template <typename Dropped>
void drainUntilQuiet(Dropped dropped, std::vector<LetGoAnswer>* letGo) {
  runUntilQuiet([] { return false; });
  std::string kept;
  for (std::size_t at = 0; at + 6 <= InBuffer.size();) {
    const std::size_t length = byteAt(InBuffer, at + 2) + 6u;
    const int32_t id = byteAt(InBuffer, at + 1);
    if (!dropped(id)) {
      kept += InBuffer.substr(at, length);
    } else if (letGo && isAnswer(id)) {
      const std::string frame = InBuffer.substr(at, length);
      if (frameSound(frame)) letGo->push_back({id, length > 6 ? byteAt(frame, 3) : -1});
    }
    at += length;
  }
  InBuffer = kept;
  DataReceivedFlag = !InBuffer.empty();
  gatherer.Forget();
}

}  // namespace

bool Another_Attempt(const std::string& failure, std::vector<LetGoAnswer>* letGo) {
  if (RetryFlag || Line_Lost()) {
    Show_Link_Failure(failure);
    return false;
  }
  RetryFlag = true;
  answerMayComeLate = lastWaitRanOut;
  drainUntilQuiet([](int32_t) { return true; }, letGo);
  return true;
}

void Settle_After_Retry(std::initializer_list<int32_t> answerIds, std::vector<LetGoAnswer>* letGo) {
  if (RetryFlag && answerMayComeLate)
    drainUntilQuiet(
        [&](int32_t id) { return std::find(answerIds.begin(), answerIds.end(), id) != answerIds.end(); },
        letGo);
  answerMayComeLate = false;
}

void Let_Waiting_Frames_Go(std::vector<LetGoAnswer>& letGo) {
  if (InBuffer.empty() && gatherer.BytesToFrameEnd() == 0) return;
  drainUntilQuiet([](int32_t) { return true; }, &letGo);
}

bool Bytes_Formed_No_Frame() {
  return gatherer.Unframed() != unframedAtSend || gatherer.BytesToFrameEnd() > 0;
}

bool Await_Answer(bool damaged) {
  Serial& serial = Window1().Serial1;
  using Clock = std::chrono::steady_clock;
  const auto gap = std::chrono::milliseconds(quietMs());
  const Clock::time_point deadline = sentAt + std::chrono::milliseconds(ticksToMs(Reply_Wait())) + gap;
  Clock::time_point polledFrom = Clock::time_point::min();
  for (;;) {
    lastWaitRanOut = !wholeFrameWaiting();
    if (!lastWaitRanOut) {
      DataReceivedFlag = true;
      return true;
    }
    if (!serial.IsOpen() || serial.LineLost()) return false;
    const Clock::time_point now = Clock::now();
    Clock::time_point end = deadline;
    // What came was damaged: once the line has been quiet, nothing more of
    // this answer is on its way.
    if (damaged || Bytes_Formed_No_Frame()) end = std::min(end, std::max(lastByteAt, sentAt) + gap);
    // Given up only once a poll begun at the end found nothing: what came
    // while the line was not read (a message on the screen) is read first.
    if (now >= end && polledFrom >= end) return false;
    runLinkEvents();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    polledFrom = now;
    serial.Poll(static_cast<int>(std::clamp<int64_t>(left, 0, kLongestNapUs / 1000)));
  }
}

void NoteReplyTime() {
  if (lastReplyTicks >= 0) slowestReply = std::max(slowestReply, lastReplyTicks);
  lastReplyTicks = -1;
}

void ForgetReplyPace() {
  slowestReply = 0;
  lastReplyTicks = -1;
}

bool Await_Whole_Frame(int32_t start, int32_t limit) {
  for (;;) {
    lastWaitRanOut = !wholeFrameWaiting();
    if (!lastWaitRanOut) {
      DataReceivedFlag = true;
      return true;
    }
    if (Ticks() - start >= limit || Line_Lost()) return false;
    DataReceivedFlag = false;  // raised again by the next frame end
    Poll_Serial_Until(start, limit, true);
  }
}

int32_t Reply_Wait() { return PreferenceWaitTime + replyWaitBase; }

void Format_Packet(int32_t id, const std::string& data) {
  if (data.size() > kMaxRecordLength) throw OutOfBoundsException("A packet holds at most 255 data bytes.");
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
  sentAt = std::chrono::steady_clock::now();
  unframedAtSend = gatherer.Unframed();
  const bool stale = DataReceivedFlag;
  Poll_Serial_Until(StartTime, Reply_Wait(), true);
  lastReplyTicks = !stale && DataReceivedFlag ? Ticks() - StartTime : -1;
}

bool Receive_Packet(int32_t expected, bool tellDamage) {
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
  if (tellDamage ? CheckSum(true) : !frameSound(Packet)) {
    lastOutcome = ReceiveOutcome::ChecksumWrong;
    return false;
  }
  lastOutcome = ReceiveOutcome::Taken;
  return expected == -1 || expected == PacketID;
}

ReceiveOutcome LastReceiveOutcome() { return lastOutcome; }

int32_t ReplyWaitBase() { return replyWaitBase; }
void SetReplyWaitBase(int32_t ticks) { replyWaitBase = ticks; }

void ResetPacketLayer() {
  replyWaitBase = kReplyWaitBase;
  lastOutcome = ReceiveOutcome::NothingTaken;
  gatherer.Forget();
  lastEventsTick = -kEventsEvery;
  ForgetReplyPace();
  lastWaitRanOut = false;
  answerMayComeLate = false;
  unframedAtSend = gatherer.Unframed();
}

void Poll_Serial_Until(int32_t start, int32_t limit, bool stopOnFrame) {
  Serial& serial = Window1().Serial1;
  auto ticksLeft = [&] { return static_cast<int64_t>(limit) - (static_cast<int64_t>(Ticks()) - start); };
  // While a frame is partly in, the rest of it needs its time on the line:
  // sleeping through that time, rather than waking for every byte, spares a
  // slow line a wake-up per byte. The last byte is awaited on the line.
  auto restOfFrameUs = [&]() -> int64_t {
    const std::size_t toCome = gatherer.BytesToFrameEnd();
    return toCome > 1 && serial.Baud > 0 ? static_cast<int64_t>(toCome - 1) * 10'000'000 / serial.Baud : 0;
  };
  for (;;) {
    if (ticksLeft() <= 0 || (stopOnFrame && DataReceivedFlag) || serial.LineLost()) {
      if (stopOnFrame) lastWaitRanOut = !DataReceivedFlag;
      return;
    }
    // The windows' events run while nothing arrives, or while the frame
    // arriving needs the line long enough: a frame is answered first.
    if (gatherer.BytesToFrameEnd() == 0 || restOfFrameUs() >= kEventsMarginUs) runLinkEvents();
    const int64_t left = ticksLeft();
    if (left <= 0) return;
    const int64_t restUs = restOfFrameUs();
    if (restUs > 0)
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::min({restUs, left * 1'000'000 / 60, kLongestNapUs})));
    // Poll blocks on the line for at most the time left, and not so long that
    // the windows' events wait.
    const int64_t blockMs = std::min<int64_t>((ticksLeft() * 1000 + 59) / 60, kLongestNapUs / 1000);
    serial.Poll(static_cast<int>(std::max<int64_t>(blockMs, 1)));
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
