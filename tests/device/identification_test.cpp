/*
 * Tests Initialize_GPS and the information command against a ScriptedPeer on the fixture's line.
 * The peer answers the program's frames in turn with stuffed frames built by the helpers below,
 * and records what the program sent, unstuffed. The expected exchange is a product request (254),
 * an Ack of 254, and Product Data (255), which the program acknowledges. An optional Protocol
 * Array (253) may follow, with Extended Product Data packets (248) acknowledged along the way.
 * Each test then checks ProductID, SoftwareVersion, GPSDescription, the protocol table, the
 * messages shown, the cursor and the trace lines.
 */
#include "device/identification.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <set>

#include "device/device_fixture.h"
#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "records/module_state.h"
#include "shell/window1.h"
#include "sim/frames.h"

namespace vesk {
namespace {

using test::Bytes;
using sim::EncodeFrame;
using sim::PlainFrame;

// Low byte first: 263 (0x0107) gives bytes 07 01.
std::string le16(int value) { return Bytes({value & 255, (value >> 8) & 255}); }

// Ack frame (id 6) whose data names the acknowledged packet id, followed by a zero byte.
std::string ack(int id) { return EncodeFrame(6, Bytes({id, 0})); }

std::string productData(int product, int version, const std::string& description) {
  // Product id, software version, description, then a NUL that ends the description.
  return EncodeFrame(255, le16(product) + le16(version) + description + std::string(1, '\0'));
}

std::string protocolArray(const std::vector<std::pair<char, int>>& entries) {
  std::string data;
  // Three bytes per entry: the tag, then the number low byte first. For example, ('A', 1000) gives
  // 'A' E8 03.
  for (const auto& [tag, number] : entries) data += std::string(1, tag) + le16(number);
  return EncodeFrame(253, data);
}

// Extended Product Data frame (id 248) holding NUL-separated strings.
std::string extendedProductData() { return EncodeFrame(248, std::string("more\0about\0me\0", 14)); }

// What the program sends, unstuffed.
const std::string kRequest = PlainFrame(254, "");
std::string sentAck(int id) { return PlainFrame(6, Bytes({id, 0})); }
// The Nak names 253, asking again for the Protocol Array.
const std::string kNak = PlainFrame(21, Bytes({253, 0}));

std::set<std::string> trueKeys() {
  std::set<std::string> keys;
  for (const auto& [key, value] : ProtocolTable->Entries())
    if (value) keys.insert(key);
  return keys;
}

class Identification : public test::DeviceTest {};

TEST_F(Identification, CapabilityListIsRead) {
  TraceFlag = true;
  // 0x0107 is 263 and 0x0190 is 400. The description stops at its first NUL, which gives "ABCDEF".
  const std::string pd = productData(0x0107, 0x0190, std::string("ABCDEF\0second\0", 14));
  test::ScriptedPeer peer(
      *line, {ack(254) + pd, protocolArray({{'P', 0}, {'L', 1}, {'A', 10}, {'D', 108}, {'A', 1000}})});
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(ProductID, 263);
  EXPECT_EQ(SoftwareVersion, 400);
  EXPECT_EQ(GPSDescription, "ABCDEF");
  EXPECT_EQ(trueKeys(),
            (std::set<std::string>{"P000", "L001", "A010", "D108", "A1000", "A001", "A000", "L000"}));
  EXPECT_EQ(ProtocolTable->Count(), 150u);
  EXPECT_EQ(peer.Frames(), (std::vector<std::string>{kRequest, sentAck(255)}));
  EXPECT_FALSE(RetryFlag);
  EXPECT_FALSE(Window1().Serial1.IsOpen());
  EXPECT_EQ(ApplicationCursor(), MouseCursor::Wait);  // left for the transfer that follows
  // Sent lines show the stuffed bytes in hex; Received lines show the unstuffed frame. The last
  // received frame carries 1000 as E8 03.
  EXPECT_EQ(TraceArray,
            (std::vector<std::string>{
                "     Open:pty-gps", "     Sent:10FE00021003",
                "Received:" + Hex_String(PlainFrame(6, Bytes({254, 0}))),
                "Received:" + Hex_String(PlainFrame(
                                  255, le16(0x0107) + le16(0x0190) + std::string("ABCDEF\0second\0\0", 15))),
                "     Sent:100602FF00F91003",
                "Received:" + Hex_String(PlainFrame(
                                  253, Bytes({'P', 0, 0, 'L', 1, 0, 'A', 10, 0, 'D', 108, 0, 'A', 0xE8, 3}))),
                "    Close:pty-gps"}));
}

TEST_F(Identification, NoCapabilityListFallsBack) {
  // Without a Protocol Array the peer stays quiet after the Ack of 255, and the fallback entry for
  // product 20 is used.
  test::ScriptedPeer peer(*line, {ack(254) + productData(20, 100, "GPS 20")});
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(GPSDescription, "GPS 20");
  EXPECT_TRUE(ProtocolTable->Value("L002"));
  EXPECT_TRUE(ProtocolTable->Value("D450"));
  EXPECT_FALSE(ProtocolTable->Value("A001"));
  EXPECT_EQ(peer.Frames(), (std::vector<std::string>{kRequest, sentAck(255)}));
}

TEST_F(Identification, GarbageFirstThenAProperReply) {
  // The first reply is garbage, so the product request is sent a second time.
  test::ScriptedPeer peer(*line, {"garbage\x10\x03junk", ack(254) + productData(7, 200, "Seven"),
                                  protocolArray({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 100}})});
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(ProductID, 7);
  EXPECT_EQ(peer.Frames(), (std::vector<std::string>{kRequest, kRequest, sentAck(255)}));
}

TEST_F(Identification, ExtendedProductDataPacketsAreAcknowledged) {
  test::ScriptedPeer peer(*line, {ack(254) + productData(7, 200, "Seven"), extendedProductData(),
                                  extendedProductData(), extendedProductData(), protocolArray({{'L', 1}})});
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_TRUE(ProtocolTable->Value("A001"));
  EXPECT_EQ(peer.Frames(),
            (std::vector<std::string>{kRequest, sentAck(255), sentAck(248), sentAck(248), sentAck(248)}));
}

// A receiver that sends nothing but Extended Product Data does not hold the
// line forever.
TEST_F(Identification, EndlessExtendedProductDataIsAnInvalidPacket) {
  test::ScriptedPeer peer(*line, [](int index, const std::string&) {
    return index == 0 ? ack(254) + productData(7, 200, "Seven") : extendedProductData();
  });
  EXPECT_TRUE(Initialize_GPS());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"An invalid packet was received from the GPS."});
  std::vector<std::string> expected = {kRequest, sentAck(255)};
  expected.insert(expected.end(), 32, sentAck(248));
  expected.push_back(kNak);
  EXPECT_EQ(peer.Frames(), expected);
}

// A corrupted Extended Product Data packet is not acknowledged: the Protocol
// Array packet is asked for again.
TEST_F(Identification, ExtendedProductDataWithAWrongChecksumIsNotAcknowledged) {
  std::string bad = extendedProductData();
  // Changes one byte inside the frame, so its checksum no longer matches.
  bad[5] = 'X';
  test::ScriptedPeer peer(*line, {ack(254) + productData(7, 200, "Seven"), bad, protocolArray({{'L', 1}})});
  // Only a checksum message is shown: the bad packet gets a Nak, and the Protocol Array that
  // follows is read normally.
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"A check sum error occurred in data received from the GPS."});
  EXPECT_EQ(peer.Frames(), (std::vector<std::string>{kRequest, sentAck(255), kNak}));
  EXPECT_TRUE(ProtocolTable->Value("L001"));
}

TEST_F(Identification, LowerCaseTagAddsAnUpperCaseKey) {
  test::ScriptedPeer peer(*line,
                          {ack(254) + productData(7, 200, "Seven"), protocolArray({{'x', 5}, {'a', 10}})});
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(ProtocolTable->Value("X005"));
  EXPECT_TRUE(ProtocolTable->Value("A010"));
  // The tag is taken in upper case. X005 was not in the table before, so the count rises from 150
  // to 151.
  EXPECT_EQ(ProtocolTable->Count(), 151u);
}

TEST_F(Identification, DescriptionEdges) {
  struct Case {
    std::string data;
    std::string description;
  };
  const std::vector<Case> cases = {
      {le16(7) + le16(1) + std::string("\0rest\0", 6), ""},
      // No NUL in the data: the description runs to its end, and the checksum
      // and DLE ETX behind it are not searched.
      {le16(7) + le16(1) + "open", "open"},
      {le16(7) + le16(1) + "ccccd", "ccccd"},  // a checksum of 0 ends no description
  };
  for (const Case& c : cases) {
    // Setting "kept" shows that each case overwrites the description, even with an empty one.
    GPSDescription = "kept";
    test::ScriptedPeer peer(*line, {ack(254) + EncodeFrame(255, c.data), protocolArray({{'L', 1}})});
    EXPECT_FALSE(Initialize_GPS());
    EXPECT_EQ(GPSDescription, c.description);
  }
}

struct FailureCase {
  const char* name;
  std::vector<std::string> replies;
  std::string message;
  // Each case lists the peer's replies, the single message expected and the frames sent.
  std::vector<std::string> sent;  // what the program sent, unstuffed
};

TEST_F(Identification, FailuresOnTheLine) {
  const std::string pd = productData(7, 200, "Seven");
  // While no Product Data packet has been taken, a failure costs a second request. After one has
  // been taken, no second request is sent.
  const std::vector<FailureCase> cases = {
      {"silence", {}, "The GPS is not communicating with your computer.", {kRequest, kRequest}},
      {"another frame than an Ack",
       {EncodeFrame(255, "abcd"), EncodeFrame(255, "abcd")},
       "An invalid response was received from the GPS.",
       {kRequest, kRequest}},
      {"a frame without data that is no Ack",
       {EncodeFrame(99, ""), EncodeFrame(99, "")},
       "The GPS is not responding to commands from your computer.",
       {kRequest, kRequest}},
      {"Ack of another packet",
       {ack(253), ack(253)},
       "An invalid Ack packet was received from GPS.",
       {kRequest, kRequest}},
      {"Ack without data",
       {EncodeFrame(6, ""), EncodeFrame(6, "")},
       "An invalid Ack packet was received from GPS.",
       {kRequest, kRequest}},
      {"no Product Data",
       {ack(254), ack(254)},
       "An invalid Product Data packet was received from GPS.",
       {kRequest, kRequest}},
      {"Product Data too short",
       {ack(254) + EncodeFrame(255, "abc"), ack(254) + EncodeFrame(255, "abc")},
       "An invalid Product Data packet was received from GPS.",
       {kRequest, kRequest}},
      {"another packet than the Protocol Array",
       {ack(254) + pd, EncodeFrame(99, "z"), EncodeFrame(99, "z")},
       "An invalid packet was received from the GPS.",
       {kRequest, sentAck(255), kNak}},
      {"capability data of 7 bytes",
       {ack(254) + pd, EncodeFrame(253, Bytes({'L', 1, 0, 'A', 10, 0, 'D'}))},
       "The A001 Protocol Capability data length is invalid.",
       {kRequest, sentAck(255)}},
      {"tag that is no letter",
       {ack(254) + pd, protocolArray({{'L', 1}, {'1', 5}, {'A', 10}})},
       "Protocol 1005 is not a valid protocol.",
       {kRequest, sentAck(255)}},
      {"unknown product without a list",
       {ack(254) + productData(8, 100, "Eight")},
       "This GPS is not supported.  Product ID: 8",
       {kRequest, sentAck(255)}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages, cursors and trace are reset so that each case is checked on its own.
    presenter.Messages.clear();
    presenter.Cursors.clear();
    TraceArray.clear();
    TraceFlag = true;
    SetApplicationCursor(MouseCursor::Standard);
    {
      // The peer's scope ends before the port and trace checks below.
      test::ScriptedPeer peer(*line, c.replies);
      EXPECT_TRUE(Initialize_GPS());
      EXPECT_EQ(peer.Frames(), c.sent);
    }
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Window1().Serial1.IsOpen());
    ASSERT_FALSE(TraceArray.empty());
    // The port is closed and traced even when identification fails.
    EXPECT_EQ(TraceArray.back(), "    Close:pty-gps");
  }
}

// Messages found on the line come with the standard pointer; the fallback's
// own message comes while the wait cursor is still set.
TEST_F(Identification, CursorAtEachMessage) {
  {
    // Neither failure here is the unsupported-product case, so both messages come with the
    // standard pointer.
    test::ScriptedPeer peer(*line, {ack(253), ack(253)});
    EXPECT_TRUE(Initialize_GPS());
  }
  {
    test::ScriptedPeer peer(*line, {ack(254) + productData(7, 1, "x"), protocolArray({{'1', 1}})});
    EXPECT_TRUE(Initialize_GPS());
  }
  EXPECT_EQ(presenter.Cursors, (std::vector<MouseCursor>{MouseCursor::Standard, MouseCursor::Standard}));
}

TEST_F(Identification, PortThatDoesNotOpen) {
  TraceFlag = true;
  ClearTestSerialPorts();
  HideSystemSerialPorts(true);
  // A port whose device path cannot be opened.
  AddTestSerialPort("nowhere", "/nonexistent/tty");
  EXPECT_TRUE(Initialize_GPS());
  PreferencePort = 1;  // past the end of the list
  EXPECT_TRUE(Initialize_GPS());
  // A negative index also gives an empty port name in the message.
  PreferencePort = -1;
  EXPECT_TRUE(Initialize_GPS());
  EXPECT_EQ(presenter.Texts(),
            (std::vector<std::string>{"Unable to open serial port nowhere", "Unable to open serial port ",
                                      "Unable to open serial port "}));
  EXPECT_EQ(presenter.Cursors, std::vector<MouseCursor>(3, MouseCursor::Standard));
  // No trace lines appear, since no port was ever opened.
  EXPECT_TRUE(TraceArray.empty());
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

TEST_F(Identification, NoSerialPortLeavesCursorAndControlAlone) {
  ClearTestSerialPorts();
  HideSystemSerialPorts(true);
  Window1().Serial1.SetSerialPort({"before", "/dev/before"});
  SetApplicationCursor(MouseCursor::Wait);
  // Without any port, neither the cursor nor the serial control's port is changed.
  EXPECT_TRUE(Initialize_GPS());
  EXPECT_EQ(
      presenter.Texts(),
      std::vector<std::string>{"There is no available serial port.  Check that your serial port or USB to "
                               "serial adapter is working."});
  EXPECT_EQ(ApplicationCursor(), MouseCursor::Wait);
  EXPECT_EQ(Window1().Serial1.Port().Name, "before");
}

TEST_F(Identification, InformationCommandShowsTheDescription) {
  Window1().Label5->setText("status");
  {
    // With no replies, identification fails and the label keeps its old text.
    test::ScriptedPeer peer(*line, std::vector<std::string>{});
    EXPECT_TRUE(GPSSystemInformation_Action());
  }
  EXPECT_EQ(Window1().Label5->text(), "status");
  {
    test::ScriptedPeer peer(*line,
                            {ack(254) + productData(7, 200, "Trail Unit \xE9"), protocolArray({{'L', 1}})});
    EXPECT_TRUE(GPSSystemInformation_Action());
  }
  EXPECT_EQ(Window1().Label5->text(), QString::fromLatin1("Trail Unit \xE9"));
  // A description in UTF-8 reads as the same text as a name in the menus.
  {
    test::ScriptedPeer peer(*line,
                            {ack(254) + productData(7, 200, "Trail Unit \xC3\xA9"), protocolArray({{'L', 1}})});
    EXPECT_TRUE(GPSSystemInformation_Action());
  }
  EXPECT_EQ(Window1().Label5->text(), QString::fromUtf8("Trail Unit \xC3\xA9"));
  // The information command leaves the standard pointer behind, unlike Initialize_GPS alone.
  EXPECT_EQ(ApplicationCursor(), MouseCursor::Standard);
}

}  // namespace
}  // namespace vesk
