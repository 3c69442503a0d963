// Identification end to end: the real serial code against the simulated
// receiver on a pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "device/device_fixture.h"
#include "device/identification.h"
#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "records/module_state.h"
#include "shell/window1.h"
#include "sim/simulated_receiver.h"

namespace vesk {
namespace {

using sim::FaultKind;
using sim::Step;

// Collects only the keys whose value is true, as a set, so the comparison ignores the table's
// order and its false entries.
std::set<std::string> trueKeys() {
  std::set<std::string> keys;
  for (const auto& [key, value] : ProtocolTable->Entries())
    if (value) keys.insert(key);
  return keys;
}

// Fixture that runs Initialize_GPS against a simulated receiver. TearDown stops that receiver
// before the base teardown and resets the cursor, because a successful identification can leave
// the wait cursor set.
class IdentificationE2E : public test::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Sentinels that no receiver reports, so a test can tell whether identification wrote these
    // globals.
    ProductID = -1;
    SoftwareVersion = -1;
    GPSDescription = "before";
  }

  void TearDown() override {
    gps.Stop();
    DeviceTest::TearDown();
    SetApplicationCursor(MouseCursor::Standard);
  }

  // A receiver on the only serial port.
  void StartReceiver(const sim::ReceiverConfig& cfg) {
    gps.Plug(cfg);
    // Drops messages from earlier steps, so the test sees only those that Initialize_GPS shows.
    presenter.Messages.clear();
  }

  // Acks of Extended Product Data packets that the program sent.
  int extendedProductDataAcks() const {
    int acks = 0;
    // An Ack is id 6, and its first data byte names the acknowledged packet. Here that is 248, the
    // Extended Product Data packet.
    for (const sim::Frame& f : gps->ReceivedFrames())
      if (f.id == 6 && !f.data.empty() && static_cast<uint8_t>(f.data[0]) == 248) ++acks;
    return acks;
  }

  test::PluggedReceiver gps;
};

TEST_F(IdentificationE2E, CapabilityListIsRead) {
  sim::ReceiverConfig cfg;
  cfg.product_id = 263;  // not in the fallback table: only the list can describe it
  cfg.software_version = 400;
  cfg.description = "Trail Unit";
  cfg.extra_strings = {"VERSION 4.00"};
  cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
  StartReceiver(cfg);
  // Initialize_GPS returns false on success and true on failure.
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(ProductID, 263);
  EXPECT_EQ(SoftwareVersion, 400);
  EXPECT_EQ(GPSDescription, "Trail Unit");
  // A000, L000 and P000 are set along with every entry of the receiver's own capability list,
  // including A001.
  EXPECT_EQ(trueKeys(), (std::set<std::string>{"A000", "L000", "P000", "A001", "L001", "A010", "A100", "D108",
                                               "A201", "D202", "D210"}));
  // The count is unchanged: every reported key is already in the table, so only values change.
  EXPECT_EQ(ProtocolTable->Count(), 150u);
  // One product request (id 254) and no Nak (id 21): the list was accepted the first time.
  EXPECT_EQ(gps->CountReceived(254), 1);
  EXPECT_EQ(gps->CountReceived(21), 0);
  EXPECT_FALSE(RetryFlag);
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

TEST_F(IdentificationE2E, ReceiverWithoutAListIsLookedUpInTheFallbackTable) {
  struct Case {
    uint16_t product;
    int16_t version;
    std::string protocols;  // empty: not supported
  };
  // Each protocol string is a run of four-character keys. Product 8 is not in the fallback table.
  const std::vector<Case> cases = {
      {7, 200, "L001A010A100D100A200D200D100A500D500"},
      {77, 355, "L001A010A100D103A200D201D103A300D300A500D501"},
      {20, -3, "L002A011A100D150A200D201D150A400D450A500D550"},
      {8, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    sim::ReceiverConfig cfg;
    cfg.product_id = c.product;
    cfg.software_version = c.version;
    cfg.description = "GPS " + std::to_string(c.product);
    StartReceiver(cfg);
    const bool failed = Initialize_GPS();
    EXPECT_EQ(ProductID, c.product);
    EXPECT_EQ(SoftwareVersion, c.version);
    EXPECT_EQ(GPSDescription, cfg.description);
    EXPECT_FALSE(Window1().Serial1.IsOpen());
    // For an unsupported product the identity is still stored, but only the three base keys are
    // set.
    if (c.protocols.empty()) {
      EXPECT_TRUE(failed);
      EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"This GPS is not supported.  Product ID: " +
                                                            std::to_string(c.product)});
      EXPECT_EQ(trueKeys(), (std::set<std::string>{"A000", "L000", "P000"}));
      continue;
    }
    EXPECT_FALSE(failed);
    EXPECT_TRUE(presenter.Messages.empty());
    // For a supported product the fallback sets these keys as well as the product's own keys.
    std::set<std::string> expected = {"A000", "L000", "P000", "A600", "A700", "D600", "D700"};
    // Splits the string into keys: "L001A010" gives L001 and A010. A repeated key such as D100 for
    // product 7 collapses in the set.
    for (std::size_t i = 0; i < c.protocols.size(); i += 4) expected.insert(c.protocols.substr(i, 4));
    EXPECT_EQ(trueKeys(), expected);
    // A001 stays false because no capability list was read.
    EXPECT_FALSE(ProtocolTable->Value("A001"));
  }
}

TEST_F(IdentificationE2E, SilentReceiverGetsTwoRequests) {
  sim::ReceiverConfig cfg;
  cfg.protocols = sim::StandardProtocols("D108");
  // The receiver never acknowledges the product request.
  cfg.faults = {{Step::ProductRequestAck, FaultKind::Silence, -1, 0}};
  StartReceiver(cfg);
  const auto tableBefore = ProtocolTable->Entries();
  EXPECT_TRUE(Initialize_GPS());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS is not communicating with your computer."});
  // The request is sent twice before the failure is reported.
  EXPECT_EQ(gps->CountReceived(254), 2);
  // On failure nothing is written: the sentinels and the protocol table are as they were.
  EXPECT_EQ(ProductID, -1);
  EXPECT_EQ(SoftwareVersion, -1);
  EXPECT_EQ(GPSDescription, "before");
  EXPECT_EQ(ProtocolTable->Entries(), tableBefore);
  EXPECT_TRUE(RetryFlag);
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

TEST_F(IdentificationE2E, GarbageBeforeAProperReply) {
  struct Case {
    const char* name;
    std::string garbage;
    int requests;
  };
  // Requests stays 1 in both cases: the garbage does not cost a second product request.
  const std::vector<Case> cases = {
      {"noise in front of the Ack", std::string("\x00\xAA\x55\xFF", 4), 1},
      // A broken frame costs only itself: the Ack behind it opens a frame of its own.
      {"a broken frame in front of the reply", "\x10\x41\x05junk", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ReceiverConfig cfg;
    cfg.product_id = 263;
    cfg.software_version = 400;
    cfg.description = "Trail Unit";
    cfg.protocols = sim::StandardProtocols("D103", "D201", "A200");
    // Garbage goes on the line ahead of the Ack of the product request.
    cfg.faults = {{Step::ProductRequestAck, FaultKind::Garbage, -1, 1, -1, -1, c.garbage}};
    StartReceiver(cfg);
    EXPECT_FALSE(Initialize_GPS());
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(gps->CountReceived(254), c.requests);
    EXPECT_EQ(ProductID, 263);
    EXPECT_EQ(SoftwareVersion, 400);
    EXPECT_EQ(GPSDescription, "Trail Unit");
    EXPECT_TRUE(ProtocolTable->Value("D103"));
    EXPECT_TRUE(ProtocolTable->Value("A001"));
  }
}

TEST_F(IdentificationE2E, ThreeExtendedProductDataPacketsAreAcknowledged) {
  sim::ReceiverConfig cfg;
  cfg.ext_product_data = {std::string("one\0", 4), std::string("two\0", 4), std::string("three\0", 6)};
  cfg.protocols = sim::StandardProtocols("D110");
  StartReceiver(cfg);
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_TRUE(presenter.Messages.empty());
  // Each Extended Product Data packet gets its own Ack, and none gets a Nak.
  EXPECT_EQ(extendedProductDataAcks(), 3);
  EXPECT_EQ(gps->CountReceived(21), 0);
  // The description comes from the Product Data packet, not from the extended strings.
  EXPECT_EQ(GPSDescription, "Simulated GPS Receiver");
  EXPECT_TRUE(ProtocolTable->Value("A001"));
  EXPECT_TRUE(ProtocolTable->Value("D110"));
}

}  // namespace
}  // namespace vesk
