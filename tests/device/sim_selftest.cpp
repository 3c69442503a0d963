// Self-test of the simulated receiver: a tiny raw host of its own (not the
// product's packet layer) drives it on the pty and looks at the bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "simulated_receiver.h"

namespace vesk {
namespace {

using namespace vesk::sim;
using Bytes = std::string;

// Each int becomes one char, so values 0 to 255 spell out frame bytes; for example, B({0x10,
// 0x03}) is the two-byte frame end.
Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

struct RawFrame {
  // An id of -1 and checksum_ok false mark a frame that was never filled in.
  int id = -1;
  Bytes data;
  bool checksum_ok = false;
};

// A host reduced to the bare protocol: frames out, frames and raw reads in.
class RawHost {
 public:
  // O_NONBLOCK keeps read from blocking because poll decides when to read, and O_NOCTTY keeps the
  // pty from becoming the controlling terminal; ok() shows whether open succeeded.
  explicit RawHost(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~RawHost() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void SendRaw(const Bytes& b) { ASSERT_EQ(write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  void Send(int id, const Bytes& data, int checksum_delta = 0) {
    // The checksum makes id, size byte, data bytes and checksum add to 0 mod 256, and
    // checksum_delta shifts it to make a wrong one. For example, id 254 with no data sums to 254,
    // giving a checksum of 2.
    int sum = id + static_cast<int>(data.size());
    for (char c : data) sum += static_cast<unsigned char>(c);
    Bytes body = B({static_cast<int>(data.size())}) + data + B({(-sum + checksum_delta) & 0xFF});
    Bytes out = B({0x10, id});
    // Size, data and checksum are stuffed by doubling each 0x10, while the leading DLE and the id
    // are written as they are.
    for (char c : body) out += c == 0x10 ? Bytes("\x10\x10") : Bytes(1, c);
    SendRaw(out + B({0x10, 0x03}));
  }
  // An Ack is packet id 6 whose data is the acknowledged id followed by a zero byte.
  void Ack(int id) { Send(6, B({id, 0})); }

  // One read() within `ms`; empty on time-out, nullopt on hang-up.
  std::optional<Bytes> ReadOnce(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // A time-out or poll error gives an empty string, which Next counts as no hang-up and keeps
    // waiting until its deadline.
    if (poll(&p, 1, ms) <= 0) return Bytes();
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    // A read of zero or an error counts as hang-up, and Next then reports no frame.
    if (n <= 0) {
      hung_up_ = true;
      return std::nullopt;
    }
    // Each read is also kept whole in chunks_, so tests can see how the receiver's bytes were
    // split across reads.
    chunks_.push_back(Bytes(buf, static_cast<size_t>(n)));
    pending_ += chunks_.back();
    return chunks_.back();
  }

  // The next frame within `ms`, bytes before a DLE skipped.
  std::optional<RawFrame> Next(int ms = 1000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // Take is tried first, so a frame already buffered by an earlier read comes back without
      // waiting.
      if (auto f = Take()) return f;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || hung_up_) return std::nullopt;
      if (!ReadOnce(static_cast<int>(left.count()))) return std::nullopt;
    }
  }

  const std::vector<Bytes>& chunks() const { return chunks_; }
  bool hung_up() const { return hung_up_; }
  size_t skipped() const { return skipped_; }

 private:
  std::optional<RawFrame> Take() {
    // Bytes before the first DLE are dropped and counted, which is how garbage written ahead of a
    // frame shows up in skipped().
    while (!pending_.empty() && pending_[0] != 0x10) {
      pending_.erase(0, 1);
      ++skipped_;
    }
    Bytes body;
    // The scan starts after the DLE and the id at offsets 0 and 1, and i + 1 < size leaves room to
    // look at the byte after a DLE; if a frame's end has not yet fully arrived, the result is
    // nothing and the bytes stay in pending_.
    for (size_t i = 2; i + 1 < pending_.size(); ++i) {
      if (pending_[i] != 0x10) {
        body += pending_[i];
      } else if (pending_[i + 1] == 0x10) {
        // A doubled DLE adds one 0x10 to the body and skips its partner.
        body += pending_[i++];
      } else if (pending_[i + 1] == 0x03) {
        RawFrame f;
        f.id = static_cast<unsigned char>(pending_[1]);
        // The body holds size, data and checksum, so the data is the body without its first and
        // last byte.
        f.data = body.substr(1, body.size() - 2);
        int sum = f.id;
        for (char c : body) sum += static_cast<unsigned char>(c);
        // The frame is sound only if id plus every body byte sums to 0 mod 256 and the size byte
        // equals the data length.
        f.checksum_ok = (sum & 0xFF) == 0 && static_cast<unsigned char>(body[0]) == f.data.size();
        // Only the bytes through the ETX are erased, so a frame that follows stays in pending_ for
        // the next Take.
        pending_.erase(0, i + 2);
        return f;
      }
    }
    return std::nullopt;
  }

  int fd_;
  Bytes pending_;
  std::vector<Bytes> chunks_;
  bool hung_up_ = false;
  size_t skipped_ = 0;
};

// A frame arrived with this id and data.
void ExpectFrame(const std::optional<RawFrame>& f, int id, const Bytes& data) {
  ASSERT_TRUE(f.has_value()) << "no frame, expected id " << id;
  EXPECT_TRUE(f->checksum_ok);
  EXPECT_EQ(f->id, id);
  EXPECT_EQ(f->data, data);
}

Bytes ProductData(const ReceiverConfig& c) {
  // Product id and software version go out as little-endian 16-bit values, then the description
  // and a NUL; for example, 0x0107 and 400 give 07 01 90 01.
  Bytes d = B(
      {c.product_id & 0xFF, c.product_id >> 8, c.software_version & 0xFF, (c.software_version >> 8) & 0xFF});
  return d + c.description + Bytes(1, '\0');
}

class SimSelfTest : public ::testing::Test {
 protected:
  void Begin() {
    // The slave path exists only once the receiver has started, so the host is opened after Start.
    gps_ = std::make_unique<SimulatedReceiver>(cfg_);
    ASSERT_TRUE(gps_->Start());
    host_ = std::make_unique<RawHost>(gps_->SlavePath());
    ASSERT_TRUE(host_->ok());
  }
  // Command, its Ack and the Records packet; leaves the host before the first record.
  void StartDownload(int command, int count) {
    const LinkPids p = PidsOf(cfg_.link);
    // The Ack echoes the command's packet id, and the Records packet carries the count as two
    // little-endian bytes; after the host's Ack, the next frame is the first record.
    host_->Send(p.command, B({command, 0}));
    ExpectFrame(host_->Next(), 6, B({p.command, 0}));
    ExpectFrame(host_->Next(), p.records, B({count & 0xFF, count >> 8}));
    host_->Ack(p.records);
  }

  ReceiverConfig cfg_;
  std::unique_ptr<SimulatedReceiver> gps_;
  std::unique_ptr<RawHost> host_;
};

TEST_F(SimSelfTest, IdentifiesItselfWithExtendedDataAndCapabilityList) {
  cfg_.product_id = 0x0107;
  cfg_.software_version = 400;
  cfg_.description = "eTrex Sim";
  cfg_.ext_product_data = {"EXT1", "EXT2"};
  cfg_.protocols = {"P000", "L001", "A010", "D108", "A1000"};
  Begin();
  host_->Send(254, "");
  ExpectFrame(host_->Next(), 6, B({254, 0}));
  // The first read starts with the whole Ack: DLE, id 6, size 2, data FE 00 and checksum FA, since
  // 6 + 2 + 254 = 262 and 512 - 262 = 250 = 0xFA, then DLE ETX.
  EXPECT_EQ(host_->chunks().front().substr(0, 8), B({0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03}));
  ExpectFrame(host_->Next(), 255, B({0x07, 0x01, 0x90, 0x01}) + "eTrex Sim" + B({0}));
  host_->Ack(255);
  ExpectFrame(host_->Next(), 248, "EXT1");
  host_->Ack(248);
  ExpectFrame(host_->Next(), 248, "EXT2");
  host_->Ack(248);
  // Each protocol goes out as its letter and a little-endian 16-bit number, so A1000 becomes 'A',
  // 0xE8, 0x03.
  ExpectFrame(host_->Next(), 253, B({'P', 0, 0, 'L', 1, 0, 'A', 10, 0, 'D', 108, 0, 'A', 0xE8, 0x03}));
  // A Nak during identification brings the last packet again.
  host_->Send(21, B({253, 0}));
  ExpectFrame(host_->Next(), 253, EncodeProtocolArray(cfg_.protocols));
}

TEST_F(SimSelfTest, WithoutCapabilityListSaysNothingAfterProductData) {
  Begin();
  host_->Send(254, "");
  ExpectFrame(host_->Next(), 6, B({254, 0}));
  ExpectFrame(host_->Next(), 255, ProductData(cfg_));
  host_->Ack(255);
  // With no capability list configured, 300 ms without a frame after the Ack for product data
  // shows that the receiver stays silent.
  EXPECT_FALSE(host_->Next(300).has_value());
}

TEST_F(SimSelfTest, DownloadsWaypointsAndRoutesUnderEitherLink) {
  for (Link link : {Link::L001, Link::L002}) {
    SCOPED_TRACE(link == Link::L001 ? "L001" : "L002");
    cfg_.link = link;
    cfg_.command = link == Link::L001 ? Command::A010 : Command::A011;
    cfg_.waypoints = MakeWaypoints(3, "D109");
    cfg_.routes = MakeRoutes(1, 2, "D109", "D201", "A201");
    // Begin replaces gps_ and host_, and both are reset at the end of each pass, so each link gets
    // a fresh receiver and host.
    Begin();
    const LinkPids p = PidsOf(link);
    const auto [wpt_cmd, rte_cmd] = CommandsOf(cfg_.command);
    StartDownload(wpt_cmd, 3);
    for (const Bytes& w : cfg_.waypoints) {
      ExpectFrame(host_->Next(), p.wpt, w);
      host_->Ack(p.wpt);
    }
    ExpectFrame(host_->Next(), 12, B({wpt_cmd, 0}));
    host_->Ack(12);

    StartDownload(rte_cmd, 4);
    // The route download announces 4 records, and ids lists their packet ids in order: header,
    // waypoint, link, waypoint.
    const int ids[] = {p.rte_hdr, p.rte_wpt, p.rte_link, p.rte_wpt};
    for (size_t i = 0; i < cfg_.routes.size(); ++i) {
      ExpectFrame(host_->Next(), ids[i], cfg_.routes[i].record);
      host_->Ack(ids[i]);
    }
    ExpectFrame(host_->Next(), 12, B({rte_cmd, 0}));
    // Two transfers are expected: the waypoint download and the route download.
    EXPECT_TRUE(gps_->WaitForCompletedTransfers(2, 1000));
    host_.reset();
    gps_.reset();
  }
}

TEST_F(SimSelfTest, UploadTakesRecordsAndAnswersNakOnceWhereTold) {
  // The fault turns the Ack for record 1 into a Nak, once, so the host sends that record again and
  // then gets an Ack.
  cfg_.faults = {{Step::RecordAck, FaultKind::Nak, 1, 1}};
  Begin();
  const std::vector<Bytes> wpts = MakeWaypoints(3, "D108");
  host_->Send(27, B({3, 0}));
  ExpectFrame(host_->Next(), 6, B({27, 0}));
  host_->Send(35, wpts[0]);
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  host_->Send(35, wpts[1]);
  ExpectFrame(host_->Next(), 21, B({35, 0}));
  host_->Send(35, wpts[1]);
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  host_->Send(35, wpts[2]);
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  // The end packet 12 carries command 7, which LastUpload reports as up.command.
  host_->Send(12, B({7, 0}));
  ExpectFrame(host_->Next(), 6, B({12, 0}));
  ASSERT_TRUE(gps_->WaitForCompletedTransfers(1, 1000));
  const Upload up = gps_->LastUpload();
  EXPECT_EQ(up.announced, 3);
  EXPECT_TRUE(up.complete);
  EXPECT_EQ(up.command, 7);
  EXPECT_EQ(up.Waypoints(Link::L001), wpts);
  // Packet 35 arrived four times because record 1 was sent twice, yet the upload holds each of the
  // three records once.
  EXPECT_EQ(gps_->CountReceived(35), 4);
}

// Frames ahead of an Ack or behind it: the Ack itself goes out sound, and
// the record is logged once, as the receiver took it.
TEST_F(SimSelfTest, UploadAcksWithFramesAheadOrBehindAndLogsEachRecordOnce) {
  const Bytes stray = B({0x10, 0x63, 0x00, 0x9D, 0x10, 0x03});  // id 99, no data
  // Record 0's Ack comes after two damaged Acks, record 1's Ack comes before an extra copy, record
  // 2's Ack comes after the stray frame, and record 3's Ack comes before the given frame with id
  // 21; the reads below follow that order.
  cfg_.faults = {{Step::RecordAck, FaultKind::Ahead, 0, 1, 2},
                 {Step::RecordAck, FaultKind::Behind, 1, 1},
                 {Step::RecordAck, FaultKind::Ahead, 2, 1, -1, -1, stray},
                 {Step::RecordAck, FaultKind::Behind, 3, 1, -1, -1,
                  B({0x10, 0x15, 0x02, 0x23, 0x00, 0xC6, 0x10, 0x03})}};
  Begin();
  const std::vector<Bytes> wpts = MakeWaypoints(4, "D108");
  host_->Send(27, B({4, 0}));
  ExpectFrame(host_->Next(), 6, B({27, 0}));
  host_->Send(35, wpts[0]);
  for (int i = 0; i < 2; ++i) {
    std::optional<RawFrame> damaged = host_->Next();
    ASSERT_TRUE(damaged.has_value());
    EXPECT_FALSE(damaged->checksum_ok);
    EXPECT_EQ(damaged->id, 6);
  }
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  host_->Send(35, wpts[1]);
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  host_->Send(35, wpts[2]);
  ExpectFrame(host_->Next(), 99, B({}));
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  host_->Send(35, wpts[3]);
  ExpectFrame(host_->Next(), 6, B({35, 0}));
  ExpectFrame(host_->Next(), 21, B({35, 0}));
  host_->Send(12, B({7, 0}));
  ExpectFrame(host_->Next(), 6, B({12, 0}));
  ASSERT_TRUE(gps_->WaitForCompletedTransfers(1, 1000));
  EXPECT_EQ(gps_->LastUpload().Waypoints(Link::L001), wpts);
  // With no resend, packet 35 arrived exactly four times and each record is logged once.
  EXPECT_EQ(gps_->CountReceived(35), 4);
}

TEST_F(SimSelfTest, FrameSplitBetweenTheBytesOfADoubledDleArrivesInTwoReads) {
  // Latitude 0x10101010 semicircles: doubled DLEs in the data.
  cfg_.waypoints = {MakeWaypoint("D100", "SPLIT", SemicirclesToDegrees(0x10101010), 1.0)};
  // Each of the four 0x10 bytes in the latitude is doubled on the wire, and the split fault cuts
  // the write between the two bytes of one pair.
  cfg_.faults = {{Step::Record, FaultKind::Split, 0, 1, -1, 150}};
  Begin();
  StartDownload(7, 1);
  const size_t before = host_->chunks().size();
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[0]);
  // The frame must have come in at least two reads for the split to be seen.
  ASSERT_GE(host_->chunks().size(), before + 2);
  const Bytes& first = host_->chunks()[before];
  const Bytes& second = host_->chunks()[before + 1];
  EXPECT_EQ(first.back(), '\x10');
  EXPECT_EQ(second.front(), '\x10');
  EXPECT_EQ(first.size(), 10u);  // DLE, id, size, 6 name bytes, the first DLE of the pair
}

TEST_F(SimSelfTest, MissingRecordComesAgainAfterTheHostsNak) {
  cfg_.waypoints = MakeWaypoints(2, "D103");
  cfg_.faults = {{Step::Record, FaultKind::Silence, 1, 1}};
  Begin();
  StartDownload(7, 2);
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[0]);
  host_->Ack(35);
  // 250 ms without record 1 shows the silence; the host's Nak naming id 35 then brings the record.
  EXPECT_FALSE(host_->Next(250).has_value());
  host_->Send(21, B({35, 0}));
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[1]);
}

TEST_F(SimSelfTest, FaultScopedToTheRouteDownloadSparesTheWaypoints) {
  cfg_.waypoints = MakeWaypoints(1, "D108");
  cfg_.routes = MakeRoutes(1, 1, "D108", "D202", "A200");
  // The fault's last field matches the route download's command 4, and the test shows it hits only
  // that download, leaving the waypoint download with command 7 sound.
  cfg_.faults = {{Step::Record, FaultKind::BadChecksum, 0, 1, -1, -1, "", 4}};
  Begin();
  StartDownload(7, 1);
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[0]);
  host_->Ack(35);
  ExpectFrame(host_->Next(), 12, B({7, 0}));
  StartDownload(4, 2);
  auto bad = host_->Next();
  ASSERT_TRUE(bad.has_value());
  EXPECT_FALSE(bad->checksum_ok);
  // A Nak for id 29 asks for the damaged route record again, and it comes back intact.
  host_->Send(21, B({29, 0}));
  ExpectFrame(host_->Next(), 29, cfg_.routes[0].record);
}

TEST_F(SimSelfTest, FaultsOnTheWayOut) {
  cfg_.waypoints = MakeWaypoints(3, "D100");
  // Faults apply by occurrence: the first identification gets an Ack for id 250 and three stray
  // bytes before product data, the second gets an Ack with a bad checksum and product data under
  // id 42.
  cfg_.faults = {{Step::ProductRequestAck, FaultKind::AckOtherId, -1, 1, 250},
                 {Step::ProductData, FaultKind::Garbage, -1, 1, -1, -1, B({0x00, 0xAA, 0x55})},
                 {Step::ProductRequestAck, FaultKind::BadChecksum, -1, 2},
                 {Step::ProductData, FaultKind::OtherId, -1, 2, 42},
                 {Step::Record, FaultKind::Together, 0, 1}};
  Begin();
  host_->Send(254, "");
  ExpectFrame(host_->Next(), 6, B({250, 0}));
  ExpectFrame(host_->Next(), 255, ProductData(cfg_));
  // The three stray bytes come before a DLE, so Take drops and counts them.
  EXPECT_EQ(host_->skipped(), 3u);
  host_->Send(254, "");
  auto bad = host_->Next();
  ASSERT_TRUE(bad.has_value());
  EXPECT_FALSE(bad->checksum_ok);
  ExpectFrame(host_->Next(), 42, ProductData(cfg_));
  // Two records in one write, without waiting for the first one's Ack.
  StartDownload(7, 3);
  const size_t before = host_->chunks().size();
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[0]);
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[1]);
  // Both records arrived in a single read, so there is only one new chunk.
  EXPECT_EQ(host_->chunks().size(), before + 1);
  host_->Ack(35);
  host_->Ack(35);
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[2]);
}

TEST_F(SimSelfTest, HostFrameWithWrongChecksumIsNaked) {
  Begin();
  // A checksum delta of 1 makes the frame invalid; the receiver Naks its id and logs the frame
  // with checksum_ok false.
  host_->Send(254, "", 1);
  ExpectFrame(host_->Next(), 21, B({254, 0}));
  EXPECT_FALSE(gps_->ReceivedFrames().at(0).checksum_ok);
  // Unknown commands are acknowledged and change nothing.
  host_->Send(10, B({49, 0}));
  ExpectFrame(host_->Next(), 6, B({10, 0}));
}

TEST_F(SimSelfTest, LineClosesMidTransfer) {
  cfg_.waypoints = MakeWaypoints(3, "D108");
  // After record 0 is acknowledged, the receiver writes 5 bytes of record 1 and closes the line,
  // so the host's read returns nothing and it records a hang-up.
  cfg_.faults = {{Step::Record, FaultKind::CloseLine, 1, 1, 5}};
  Begin();
  StartDownload(7, 3);
  ExpectFrame(host_->Next(), 35, cfg_.waypoints[0]);
  host_->Ack(35);
  EXPECT_FALSE(host_->Next(1000).has_value());
  EXPECT_TRUE(host_->hung_up());
  EXPECT_EQ(host_->chunks().back().size(), 5u);
  EXPECT_TRUE(gps_->LineClosed());
}

TEST_F(SimSelfTest, StopEndsAPendingDelay) {
  // The delay holds back the Ack for identification; Stop must cut it short, and the 10 s bound
  // only catches a Stop that waits out the whole delay.
  cfg_.faults = {{Step::ProductRequestAck, FaultKind::Delay, -1, 1, -1, 20000}};
  Begin();
  host_->Send(254, "");
  EXPECT_FALSE(host_->Next(200).has_value());
  const auto before = std::chrono::steady_clock::now();
  gps_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
}

TEST(SimRecords, EveryWaypointTypeHasItsLengthNameAndPosition) {
  struct Case {
    const char* type;
    size_t length;  // with the name "AB" and, for D108-D110, the comment "C"
  };
  for (const Case& c : {Case{"D100", 58}, Case{"D101", 63}, Case{"D102", 64}, Case{"D103", 60},
                        Case{"D104", 65}, Case{"D105", 13}, Case{"D106", 28}, Case{"D107", 65},
                        Case{"D108", 57}, Case{"D109", 61}, Case{"D110", 71}, Case{"D150", 115},
                        Case{"D151", 124}, Case{"D152", 124}, Case{"D154", 126}, Case{"D155", 127}}) {
    SCOPED_TRACE(c.type);
    // Each type is built with the name AB, latitude -45.5 and longitude 170.25, and must have its
    // expected length and give back name and position within 1e-7 degrees.
    const Bytes r = MakeWaypoint(c.type, "AB", -45.5, 170.25, "C");
    EXPECT_EQ(r.size(), c.length);
    EXPECT_EQ(WaypointName(c.type, r), "AB");
    const auto [lat, lon] = WaypointPosition(c.type, r);
    EXPECT_NEAR(lat, -45.5, 1e-7);
    EXPECT_NEAR(lon, 170.25, 1e-7);
  }
  EXPECT_EQ(MakeRouteHeader("D201", 3, "X").size(), 21u);
  EXPECT_EQ(MakeRouteHeader("D202", 0, "NAME"), Bytes("NAME") + B({0}));
  EXPECT_EQ(MakeRouteLink().size(), 21u);
}

}  // namespace
}  // namespace vesk
