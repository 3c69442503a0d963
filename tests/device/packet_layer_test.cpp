#include "device/packet_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/device_fixture.h"
#include "device/link_state.h"
#include "documents/preference_state.h"
#include "platform/exceptions.h"
#include "platform/serial.h"
#include "platform/ticks.h"
#include "shell/window1.h"
#include "sim/frames.h"
#include "sim/simulated_receiver.h"

namespace vesk {
namespace {

using test::Bytes;
using sim::EncodeFrame;
using sim::PlainFrame;

class PacketLayer : public test::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    OpenLine();
  }
};

struct LiteralFrame {
  int id;
  std::string data;
  std::string unstuffed;
  std::string onLine;
};

const std::vector<LiteralFrame>& literalFrames() {
  static const std::vector<LiteralFrame> frames = {
      {254, "", Bytes({0x10, 0xFE, 0x00, 0x02, 0x10, 0x03}), Bytes({0x10, 0xFE, 0x00, 0x02, 0x10, 0x03})},
      {6, Bytes({0xFF, 0x00}), Bytes({0x10, 0x06, 0x02, 0xFF, 0x00, 0xF9, 0x10, 0x03}),
       Bytes({0x10, 0x06, 0x02, 0xFF, 0x00, 0xF9, 0x10, 0x03})},
      {27, Bytes({0x10, 0x00}), Bytes({0x10, 0x1B, 0x02, 0x10, 0x00, 0xD3, 0x10, 0x03}),
       Bytes({0x10, 0x1B, 0x02, 0x10, 0x10, 0x00, 0xD3, 0x10, 0x03})},
      {27, Bytes({0xD3, 0x00}), Bytes({0x10, 0x1B, 0x02, 0xD3, 0x00, 0x10, 0x10, 0x03}),
       Bytes({0x10, 0x1B, 0x02, 0xD3, 0x00, 0x10, 0x10, 0x10, 0x03})},
      {35, Bytes({0x10, 0x10}), Bytes({0x10, 0x23, 0x02, 0x10, 0x10, 0xBB, 0x10, 0x03}),
       Bytes({0x10, 0x23, 0x02, 0x10, 0x10, 0x10, 0x10, 0xBB, 0x10, 0x03})},
  };
  return frames;
}

TEST_F(PacketLayer, LiteralFramesAreBuiltSentAndReceived) {
  for (const LiteralFrame& f : literalFrames()) {
    SCOPED_TRACE(Hex_String(f.onLine));
    Format_Packet(f.id, f.data);
    EXPECT_EQ(Hex_String(Packet), Hex_String(f.onLine));
    EXPECT_EQ(PacketID, f.id);
    EXPECT_EQ(DataLength, static_cast<int32_t>(f.data.size()));
    // The tests' own framing agrees.
    EXPECT_EQ(EncodeFrame(f.id, f.data), f.onLine);
    EXPECT_EQ(PlainFrame(f.id, f.data), f.unstuffed);

    DataReceivedFlag = true;  // the wait ends at once; only the write is looked at
    Send_Packet();
    EXPECT_EQ(Hex_String(line->Read(1000)), Hex_String(f.onLine));
    InBuffer.clear();
    DataReceivedFlag = false;

    Arrive(f.onLine);
    EXPECT_TRUE(DataReceivedFlag);
    EXPECT_EQ(Hex_String(InBuffer), Hex_String(f.unstuffed));
    EXPECT_TRUE(Receive_Packet(f.id));
    EXPECT_EQ(Hex_String(Packet), Hex_String(f.unstuffed));
    EXPECT_EQ(DataLength, static_cast<int32_t>(f.data.size()));
    EXPECT_TRUE(InBuffer.empty());
    EXPECT_FALSE(DataReceivedFlag);
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

// How bytes come in, read by read: the flag after each read, then the frames
// that Receive_Packet takes one after the other.
struct Arrival {
  const char* name;
  std::vector<std::string> reads;
  std::vector<bool> flagAfter;
  std::vector<std::string> frames;  // unstuffed
};

TEST_F(PacketLayer, ArrivalPatterns) {
  const std::string ack = EncodeFrame(6, Bytes({254, 0}));
  const std::string records = EncodeFrame(27, Bytes({0x10, 0x00}));     // a stuffed data byte
  const std::string checksum16 = EncodeFrame(27, Bytes({0xD3, 0x00}));  // a stuffed checksum
  const std::string sixteens = EncodeFrame(35, Bytes({0x10, 0x10}));    // four 16 on the line
  const std::string dleEtxInData = EncodeFrame(27, Bytes({0x10, 0x10, 0x10, 0x03}));
  const std::string wpt = EncodeFrame(35, std::string(40, 'W') + Bytes({0x10}) + std::string(10, 'Z'));
  auto cut = [](const std::string& s, std::size_t from, std::size_t n = std::string::npos) {
    return s.substr(from, n);
  };
  const std::vector<Arrival> cases = {
      {"whole frame", {ack}, {true}, {PlainFrame(6, Bytes({254, 0}))}},
      {"in four pieces",
       {cut(wpt, 0, 3), cut(wpt, 3, 40), cut(wpt, 43, 9), cut(wpt, 52)},
       {false, false, false, true},
       {PlainFrame(35, std::string(40, 'W') + Bytes({0x10}) + std::string(10, 'Z'))}},
      {"split inside a stuffed pair",
       {cut(records, 0, 4), cut(records, 4)},
       {false, true},
       {PlainFrame(27, Bytes({0x10, 0x00}))}},
      {"stuffed checksum split before its twin",
       {cut(checksum16, 0, 6), cut(checksum16, 6)},
       {false, true},
       {PlainFrame(27, Bytes({0xD3, 0x00}))}},
      {"stuffed checksum split before DLE ETX",
       {cut(checksum16, 0, 7), cut(checksum16, 7)},
       {false, true},
       {PlainFrame(27, Bytes({0xD3, 0x00}))}},
      {"closing DLE and ETX apart",
       {cut(checksum16, 0, 8), cut(checksum16, 8)},
       {false, true},
       {PlainFrame(27, Bytes({0xD3, 0x00}))}},
      {"16 16 in data, three 16 in the first read",
       {cut(sixteens, 0, 6), cut(sixteens, 6)},
       {false, true},
       {PlainFrame(35, Bytes({0x10, 0x10}))}},
      // Ends with 16 3 and is long enough, but the 3 is data behind a stuffed 16.
      {"read ending in data 16 then 3",
       {cut(dleEtxInData, 0, 10), cut(dleEtxInData, 10)},
       {false, true},
       {PlainFrame(27, Bytes({0x10, 0x10, 0x10, 0x03}))}},
      {"two frames at once",
       {ack + records},
       {true},
       {PlainFrame(6, Bytes({254, 0})), PlainFrame(27, Bytes({0x10, 0x00}))}},
      // A whole frame is there to be taken at once, whatever follows it.
      {"end of one frame with the start of the next",
       {cut(ack, 0, 6), cut(ack, 6) + cut(sixteens, 0, 5), cut(sixteens, 5)},
       {false, true, true},
       {PlainFrame(6, Bytes({254, 0})), PlainFrame(35, Bytes({0x10, 0x10}))}},
      {"noise before a frame", {"\xFF\x00garbage" + ack}, {true}, {PlainFrame(6, Bytes({254, 0}))}},
      {"no DLE ETX where the size ends the frame",
       {Bytes({0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x55, 0x03}), ack},
       {false, true},
       {PlainFrame(6, Bytes({254, 0}))}},
  };
  for (const Arrival& c : cases) {
    SCOPED_TRACE(c.name);
    Empty_InBuffer();
    ASSERT_EQ(c.reads.size(), c.flagAfter.size());
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      Arrive(c.reads[i]);
      EXPECT_EQ(DataReceivedFlag, c.flagAfter[i]) << "after read " << i;
    }
    for (const std::string& frame : c.frames) {
      EXPECT_TRUE(DataReceivedFlag);
      EXPECT_TRUE(Receive_Packet(-1));
      EXPECT_EQ(Hex_String(Packet), Hex_String(frame));
    }
    EXPECT_TRUE(InBuffer.empty()) << Hex_String(InBuffer);
    EXPECT_FALSE(DataReceivedFlag);
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

// A broken frame in front of a reply costs only itself, however the line cuts
// the bytes into reads: the Ack and the packet behind it are taken whole.
TEST_F(PacketLayer, BrokenFrameBeforeTheReplyInEveryCut) {
  const std::string productData = Bytes({7, 1, 0x90, 1}) + "Trail Unit" + std::string(1, '\0');
  const std::string onLine = "\x10\x41\x05junk" + EncodeFrame(6, Bytes({254, 0})) + EncodeFrame(255, productData);
  const std::vector<std::string> expected = {PlainFrame(6, Bytes({254, 0})),
                                             PlainFrame(255, productData)};
  for (std::size_t a = 0; a <= onLine.size(); ++a) {
    for (std::size_t b = a; b <= onLine.size(); ++b) {
      SCOPED_TRACE(std::to_string(a) + "," + std::to_string(b));
      Empty_InBuffer();
      std::vector<std::string> taken;
      for (const std::string& read : {onLine.substr(0, a), onLine.substr(a, b - a), onLine.substr(b)}) {
        Window1().Serial1.InjectForTest(read);
        Window1().Serial1_DataAvailable();
        while (DataReceivedFlag && Receive_Packet(-1)) taken.push_back(Packet);
      }
      ASSERT_EQ(taken, expected);
    }
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

// A frame taken while the next one is still arriving: the partial one is not
// in InBuffer until its last bytes come, and is then taken without being
// de-stuffed twice.
TEST_F(PacketLayer, FrameTakenWhileTheNextIsArriving) {
  const std::string ack = EncodeFrame(6, Bytes({254, 0}));
  const std::string sixteens = EncodeFrame(35, Bytes({0x10, 0x10}));
  Arrive(ack);
  Arrive(sixteens.substr(0, 6));  // 10 23 02 10 10 10: one data 16 so far, its twin pending
  EXPECT_TRUE(Receive_Packet(6));
  EXPECT_FALSE(DataReceivedFlag);
  EXPECT_FALSE(Receive_Packet(35));
  Arrive(sixteens.substr(6));
  EXPECT_TRUE(DataReceivedFlag);
  EXPECT_TRUE(Receive_Packet(35));
  EXPECT_EQ(Hex_String(Packet), Hex_String(PlainFrame(35, Bytes({0x10, 0x10}))));
  EXPECT_FALSE(DataReceivedFlag);
}

TEST_F(PacketLayer, ReceivePacketCases) {
  const std::string ack = PlainFrame(6, Bytes({254, 0}));
  // Flag down: nothing happens, even with a whole frame in the buffer.
  InBuffer = ack;
  DataReceivedFlag = false;
  EXPECT_FALSE(Receive_Packet(6));
  EXPECT_EQ(InBuffer, ack);

  // Fewer than 6 bytes: nothing changes.
  PacketID = 99;
  InBuffer = ack.substr(0, 5);
  DataReceivedFlag = true;
  EXPECT_FALSE(Receive_Packet(6));
  EXPECT_EQ(InBuffer, ack.substr(0, 5));
  EXPECT_EQ(PacketID, 99);

  // 6 or more, fewer than size + 6: left whole, id and size read.
  InBuffer = ack.substr(0, 7);
  EXPECT_FALSE(Receive_Packet(6));
  EXPECT_EQ(InBuffer, ack.substr(0, 7));
  EXPECT_EQ(PacketID, 6);
  EXPECT_EQ(DataLength, 2);
  EXPECT_EQ(LastReceiveOutcome(), ReceiveOutcome::NothingTaken);

  // Any id.
  InBuffer = PlainFrame(200, "abc");
  EXPECT_TRUE(Receive_Packet(-1));
  EXPECT_EQ(PacketID, 200);
  EXPECT_FALSE(DataReceivedFlag);

  // Another id: consumed, traced, false, no message.
  TraceFlag = true;
  InBuffer = ack + PlainFrame(255, "x");
  DataReceivedFlag = true;
  EXPECT_FALSE(Receive_Packet(255));
  EXPECT_EQ(InBuffer, PlainFrame(255, "x"));
  EXPECT_TRUE(DataReceivedFlag);
  EXPECT_EQ(LastReceiveOutcome(), ReceiveOutcome::Taken);
  ASSERT_EQ(TraceArray.size(), 1u);
  EXPECT_EQ(TraceArray[0], "Received:100602FE00FA1003");
  EXPECT_TRUE(presenter.Messages.empty());

  // Wrong checksum: consumed, reported once, false even for the right id.
  std::string bad = PlainFrame(255, "x");
  bad[4] = static_cast<char>(bad[4] + 1);
  InBuffer = bad;
  EXPECT_FALSE(Receive_Packet(255));
  EXPECT_TRUE(InBuffer.empty());
  EXPECT_FALSE(DataReceivedFlag);
  EXPECT_EQ(LastReceiveOutcome(), ReceiveOutcome::ChecksumWrong);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"A check sum error occurred in data received from the GPS."});
  EXPECT_EQ(TraceArray.size(), 2u);
}

TEST_F(PacketLayer, SendPacketWaitsForAFrameEnd) {
  test::ScriptedPeer peer(*line, {EncodeFrame(6, Bytes({254, 0}))});
  Format_Packet(254, "");
  Send_Packet();
  EXPECT_TRUE(DataReceivedFlag);
  EXPECT_TRUE(Receive_Packet(6));
  EXPECT_EQ(peer.Frames(), std::vector<std::string>{PlainFrame(254, "")});

  // Silence: the whole wait passes and the flag stays down.
  const int32_t before = Ticks();
  Send_Packet();
  EXPECT_FALSE(DataReceivedFlag);
  EXPECT_GE(Ticks() - before, PreferenceWaitTime + ReplyWaitBase());
}

TEST_F(PacketLayer, SendPacketWithTheFlagUpDoesNotPoll) {
  const std::string waiting = EncodeFrame(6, Bytes({254, 0}));
  line->Write(waiting);
  line->WaitUntilQueued(waiting.size());
  InBuffer = "x";
  DataReceivedFlag = true;
  SetReplyWaitBase(6000);  // a poll would deliver the queued frame at once
  Format_Packet(254, "");
  Send_Packet();
  EXPECT_EQ(InBuffer, "x");
  EXPECT_TRUE(DataReceivedFlag);
}

// What a drain or an upload lets go by as answers: the sound Acks and Naks,
// each with the packet id it names. A damaged frame's id byte is not read,
// and a frame of another id is no answer. With nothing waiting, nothing is
// read off the line.
TEST_F(PacketLayer, OnlySoundAcksAndNaksAreLetGoByAsAnswers) {
  std::string damagedAck = PlainFrame(6, Bytes({0x23, 0x00}));
  damagedAck[5] = static_cast<char>(damagedAck[5] + 1);
  InBuffer = damagedAck + PlainFrame(6, Bytes({0x23, 0x00})) + PlainFrame(51, "pos") +
             PlainFrame(21, Bytes({0x1E, 0x00}));
  DataReceivedFlag = true;
  std::vector<LetGoAnswer> letGo;
  Let_Waiting_Frames_Go(letGo);
  EXPECT_TRUE(InBuffer.empty());
  EXPECT_FALSE(DataReceivedFlag);
  ASSERT_EQ(letGo.size(), 2u);
  EXPECT_EQ(letGo[0].id, 6);
  EXPECT_EQ(letGo[0].named, 0x23);
  EXPECT_EQ(letGo[1].id, 21);
  EXPECT_EQ(letGo[1].named, 0x1E);
  EXPECT_TRUE(presenter.Messages.empty());

  // The drain before a second attempt counts in the same way.
  InBuffer = damagedAck + PlainFrame(21, Bytes({0x23, 0x00}));
  DataReceivedFlag = true;
  letGo.clear();
  EXPECT_TRUE(Another_Attempt("unused", &letGo));
  ASSERT_EQ(letGo.size(), 1u);
  EXPECT_EQ(letGo[0].id, 21);
  RetryFlag = false;

  const std::string queued = EncodeFrame(6, Bytes({0x23, 0x00}));
  line->Write(queued);
  line->WaitUntilQueued(queued.size());
  letGo.clear();
  Let_Waiting_Frames_Go(letGo);
  EXPECT_TRUE(letGo.empty());
  EXPECT_TRUE(InBuffer.empty());
  EXPECT_TRUE(Await_Whole_Frame(Ticks(), Reply_Wait()));  // still there for the next wait
  EXPECT_TRUE(Receive_Packet(6));
}

// A record's answer after a damaged frame: a frame that comes before the
// line falls quiet is awaited; on a quiet line the wait ends long before its
// deadline.
TEST_F(PacketLayer, AfterADamagedFrameTheAnswerIsAwaitedUntilTheLineIsQuiet) {
  SetReplyWaitBase(6000);   // a deadline that no test waits for
  DataReceivedFlag = true;  // the send's own wait ends at once
  Format_Packet(35, "w");
  Send_Packet();
  std::string damaged = PlainFrame(6, Bytes({0x23, 0x00}));
  damaged[5] = static_cast<char>(damaged[5] + 1);
  InBuffer = damaged;
  EXPECT_FALSE(Receive_Packet(-1, false));
  EXPECT_EQ(LastReceiveOutcome(), ReceiveOutcome::ChecksumWrong);
  EXPECT_TRUE(presenter.Messages.empty());

  line->Write(EncodeFrame(6, Bytes({0x23, 0x00})));
  EXPECT_TRUE(Await_Answer(true));
  EXPECT_TRUE(Receive_Packet(6));
  const int32_t start = Ticks();
  EXPECT_FALSE(Await_Answer(true));
  EXPECT_LT(Ticks() - start, 10 * 60);
  EXPECT_TRUE(InBuffer.empty());
}

// Whatever streams in (a damaged frame, then a frame of another id every
// 20 ms, quicker than the line ever falls quiet), an answer's wait ends at
// its deadline: the reply wait, then the quiet time.
TEST_F(PacketLayer, AnAnswersWaitEndsAtItsDeadlineWhateverStreamsIn) {
  std::atomic<bool> streaming{true};
  std::string damaged = EncodeFrame(6, Bytes({0x23, 0x00}));
  damaged[5] = static_cast<char>(damaged[5] + 1);
  line->Write(damaged);
  std::thread stream([&] {
    while (streaming) {
      line->Write(EncodeFrame(51, std::string(8, '\0')));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int32_t start = Ticks();
  Format_Packet(35, "w");
  Send_Packet();
  bool damage = false;
  int frames = 0;
  while (Await_Answer(damage)) {
    Receive_Packet(-1, false);
    damage = damage || LastReceiveOutcome() == ReceiveOutcome::ChecksumWrong;
    ++frames;
  }
  const int32_t waited = Ticks() - start;
  streaming = false;
  stream.join();
  EXPECT_TRUE(damage);
  EXPECT_GT(frames, 1);
  EXPECT_GE(waited, Reply_Wait());
  EXPECT_LT(waited, Reply_Wait() + 10 * 60);  // the stream alone would go on for ever
}

// Bytes that formed no frame are told apart from silence, whichever way the
// line spoiled them; a sound frame alone is not such bytes, and noise ahead
// of one still is (the sound frame is then read as the answer).
TEST_F(PacketLayer, BytesThatFormedNoFrameAreReported) {
  const std::string ack = EncodeFrame(6, Bytes({0x23, 0x00}));
  auto afterSending = [&](const std::string& bytes) {
    DataReceivedFlag = true;  // no wait: only the moment of the send counts
    Format_Packet(35, "w");
    Send_Packet();
    Empty_InBuffer();
    EXPECT_FALSE(Bytes_Formed_No_Frame());
    Arrive(bytes);
    return Bytes_Formed_No_Frame();
  };
  for (sim::Damage damage : sim::kEveryDamage) {
    SCOPED_TRACE(sim::DamageName(damage));
    EXPECT_TRUE(afterSending(sim::Damaged(ack, damage)));
  }
  EXPECT_FALSE(afterSending(ack));
  EXPECT_TRUE(afterSending(Bytes({0x00, 0xAA}) + ack));  // the noise still counts
  EXPECT_TRUE(afterSending(ack.substr(0, 3)));           // a frame cut short
  Empty_InBuffer();
  EXPECT_TRUE(presenter.Messages.empty());
}

// While a frame is partly in, the wait sleeps through the time its rest needs
// on the line; the rest must still be taken, also when that time is longer
// than what is left of the wait.
TEST_F(PacketLayer, FrameArrivingInPiecesIsTakenWithinTheWait) {
  const std::string frame = EncodeFrame(35, std::string(200, 'A'));
  for (int32_t limit : {120, 3}) {  // ticks: longer and shorter than the rest's time at 9600 baud
    SCOPED_TRACE(limit);
    InBuffer.clear();
    DataReceivedFlag = false;
    Arrive(frame.substr(0, 10));
    ASSERT_FALSE(DataReceivedFlag);
    line->Write(frame.substr(10));
    line->WaitUntilQueued(frame.size() - 10);
    Poll_Serial_Until(Ticks(), limit, true);
    EXPECT_TRUE(DataReceivedFlag);
    EXPECT_TRUE(Receive_Packet(35));
    EXPECT_EQ(DataLength, 200);
  }
}

TEST_F(PacketLayer, TraceLinesOnlyWhileTraceFlagIsSet) {
  for (bool tracing : {true, false}) {
    SCOPED_TRACE(tracing);
    TraceFlag = tracing;
    TraceArray.clear();
    test::ScriptedPeer peer(*line, {EncodeFrame(6, Bytes({0x10, 0}))});
    Format_Packet(27, Bytes({0x10, 0x00}));
    Send_Packet();
    EXPECT_TRUE(Receive_Packet(6));
    if (tracing)
      EXPECT_EQ(TraceArray,
                (std::vector<std::string>{"     Sent:101B02101000D31003", "Received:1006021000E81003"}));
    else
      EXPECT_TRUE(TraceArray.empty());
  }
}

TEST(PacketFormat, ChecksumAndDataLimit) {
  Format_Packet(6, Bytes({0xFF, 0x00}));  // nothing to stuff: Packet is the plain frame
  EXPECT_FALSE(CheckSum(true));
  EXPECT_THROW(Format_Packet(1, std::string(256, 'a')), OutOfBoundsException);
  Format_Packet(1, std::string(255, 'a'));
  EXPECT_EQ(DataLength, 255);
  EXPECT_EQ(static_cast<uint8_t>(Packet[2]), 255);
  EXPECT_FALSE(CheckSum(true));
}

}  // namespace
}  // namespace vesk
