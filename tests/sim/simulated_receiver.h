// A simulated Garmin receiver on a pseudo-terminal, for tests and benchmarks.
//
// The receiver runs in its own thread and speaks the Garmin device interface
// protocol on the master side of a pty; the program under test opens the slave
// path (SlavePath()) like any serial port. The simulator keeps a slave
// descriptor open itself, so the line never hangs up between the host's
// open/close cycles, and it makes the slave raw before anyone opens it.
//
// It is written independently of src/device: its framer and parser (frames.h,
// shared with the tests) check the program's packet layer rather than mirror
// it.
//
// Typical use:
//
//   vesk::sim::ReceiverConfig cfg;
//   cfg.product_id = 1000;
//   cfg.protocols = vesk::sim::StandardProtocols("D108", "D202", "A201");
//   cfg.waypoints = {vesk::sim::MakeWaypoint("D108", "ALPHA", 47.5, 8.25)};
//   vesk::sim::SimulatedReceiver gps(cfg);
//   gps.Start();
//   ... point the program at gps.SlavePath(), run a transfer ...
//   gps.WaitForCompletedTransfers(1, 2000);
//   EXPECT_EQ(gps.LastUpload().Waypoints(vesk::sim::Link::L001).size(), 3u);
//   gps.Stop();
//
// What the receiver does with each packet from the host:
//   254 Product Request  -> Ack(254), then Product Data (255) in a second write.
//   Ack(255)             -> the next Extended Product Data (248) packet, each
//                           sent after the Ack of the one before, then the
//                           Protocol Array (253) when configured; nothing when
//                           `protocols` is empty and no raw array is set.
//                           With `list_behind_product_data`, these follow the
//                           Product Data at once and the Acks get no answer.
//   Nak (any, while identifying) -> the packet last sent again; (while
//     downloading) the Records packet, record or Transfer Complete whose Ack
//     is awaited, again.
//   Command (Pid_Command_Data) with the waypoint or route transfer command of
//     its command protocol -> Ack(command pid) and the Records packet in one
//     write; then one record packet per Ack, then Transfer Complete (command
//     number, 0), which the host may acknowledge. Any other command is
//     acknowledged and otherwise ignored.
//   Records (Pid_Records) -> Ack; starts an upload log; each record packet
//     (waypoint, route header, route waypoint, route link) is acknowledged and
//     logged; Transfer Complete (12) is acknowledged and closes the upload.
//     A record is logged as soon as it has come whole, whatever a fault then
//     does to its answer (drops, damages, cuts, delays it), as a receiver
//     stores it before it answers; only a Nak (the receiver refuses it) leaves
//     it out, and it then keeps its index for the faults. The log shows every
//     row twice that the host sent twice.
//   A frame with a wrong checksum -> Nak naming its id.
//   Any other Ack or packet -> ignored.
// A download counts as completed once its Transfer Complete is written, an
// upload once the Ack of the host's Transfer Complete is.
//
// Configure everything through ReceiverConfig before Start(); AddFault,
// SetWaypoints and SetRoutes may also be called while it runs. Logs are read
// through the thread-safe accessors at any time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "frames.h"

namespace vesk::sim {

// ---------------------------------------------------------------------------
// Records

// A waypoint record of type `type` ("D100" to "D110", "D150" to "D152",
// "D154", "D155"): the type's default bytes with name, position (degrees) and
// comment written in. Fixed-width names are upper-cased by the caller if wanted
// (they are written as given, padded with spaces, cut to the field's width).
std::string MakeWaypoint(const std::string& type, const std::string& name, double lat_deg, double lon_deg,
                         const std::string& comment = "");
// Route header of type "D200" (number), "D201" (number, comment) or "D202" (name).
std::string MakeRouteHeader(const std::string& type, uint8_t number, const std::string& name_or_comment);
// D210 route link with the default class and subclass and the given identifier.
std::string MakeRouteLink(const std::string& ident = "");

// Degrees <-> semicircles as records hold them.
int32_t DegreesToSemicircles(double deg);
double SemicirclesToDegrees(int32_t sc);

// The name and position of a waypoint record of `type`, read back (for checks).
std::string WaypointName(const std::string& type, const std::string& record);
std::pair<double, double> WaypointPosition(const std::string& type, const std::string& record);

// The A001 keys of a typical receiver: "P000", link, command, "A100", the
// waypoint type, the route protocol, the header type, the waypoint type again,
// and for "A201" also "D210".
std::vector<std::string> StandardProtocols(const std::string& wpt_type, const std::string& hdr_type = "D202",
                                           const std::string& route_protocol = "A201",
                                           const std::string& link = "L001",
                                           const std::string& command = "A010");

// The bytes of a Protocol Array packet for keys like "L001", "A1000".
std::string EncodeProtocolArray(const std::vector<std::string>& keys);

// ---------------------------------------------------------------------------
// Configuration

enum class Link { L001, L002 };
enum class Command { A010, A011 };

// Packet ids of a link protocol. Under L002 there is no route link packet; the
// simulator uses 0 for it (a host uploading links under L002 sends id 0).
struct LinkPids {
  uint8_t command, xfer_cmplt, records, rte_hdr, rte_wpt, wpt, rte_link;
};
LinkPids PidsOf(Link link);
// Transfer commands of a command protocol: {waypoints, routes}.
std::pair<uint8_t, uint8_t> CommandsOf(Command command);

// One row of a route as the receiver holds it.
struct RouteItem {
  enum class Kind { Header, Waypoint, Link };
  Kind kind = Kind::Header;
  std::string record;
  bool operator==(const RouteItem&) const = default;
};

// Routes of `routes` headers with `points` waypoints each (names "R<route>P<n>"),
// with links between waypoints when `route_protocol` is "A201".
std::vector<RouteItem> MakeRoutes(int routes, int points, const std::string& wpt_type,
                                  const std::string& hdr_type, const std::string& route_protocol);
// `n` waypoints named "WP0001"... spread over the globe.
std::vector<std::string> MakeWaypoints(int n, const std::string& type);

// Where in the exchange a fault strikes. Steps marked (ack) answer a packet of
// the host; the others are packets the receiver sends on its own account.
enum class Step {
  ProductRequestAck,  // (ack) Ack of the Product Request
  ProductData,        // Product Data packet
  ExtProductData,     // an Extended Product Data packet (index: 0-based)
  ProtocolArray,      // Protocol Array packet
  CommandAck,         // (ack) Ack of a transfer command
  Records,            // Records packet of a download
  Record,             // record packet of a download (index: 0-based record / route row)
  XferComplete,       // Transfer Complete packet of a download
  RecordsAck,         // (ack) reply to the host's Records packet in an upload
  RecordAck,          // (ack) reply to a record of an upload (index: 0-based, records stored before)
  XferCompleteAck,    // (ack) reply to the host's Transfer Complete packet
  OtherCommandAck,    // (ack) Ack of a command that the receiver does not serve
  BadFrameNak,        // Nak of a host frame with a wrong checksum
};

enum class FaultKind {
  Silence,      // the packet is not sent (an ack step: no reply at all)
  BadChecksum,  // sent with a wrong checksum
  OtherId,      // sent with packet id `value` (default 99)
  AckOtherId,   // first data byte := `value` (default 99): an Ack naming another id,
                // a Transfer Complete naming another command
  Nak,          // a Nak naming the packet's id (for an ack step: the acknowledged id) instead
  ReplaceData,  // sent with `bytes` as its data
  Garbage,      // `bytes` (default 00 AA 55 FF) written on the line right before the frame;
                // with `delay_ms` set, the frame follows in a write of its own that much later
  Split,        // written in two writes `delay_ms` (default 30) apart, cut after `value` bytes
                // of the stuffed frame; value -1: between the two bytes of the first doubled
                // DLE, -2: right after that pair (no doubled DLE: in the middle)
  Delay,        // written `delay_ms` later than it would be
  Hold,         // held back until the host's next frame has come, then written right ahead of
                // the reply to it, in the same write (a late Ack behind the host's resend)
  Together,     // written in one write with the packet that follows it (a download record: the
                // next record goes out at once, without waiting for this one's Ack)
  Apart,        // the write ends after this packet, even where the default joins it to the
                // next (the command's Ack and the Records packet); the next write follows
                // `delay_ms` (default 0) later
  Damage,       // the frame is damaged on the line as `value` (a Damage) says, and so lost:
                // the host must ask for it again (or, for an ack step, send its packet again)
  CloseLine,    // the first `value` (default 0) bytes of the frame are written, then, after
                // `delay_ms` (default 100) for the host to read them, the simulator closes its
                // side of the line: the host sees a hang-up and the pty path goes away
  Burst,        // in place of the frame, `value` (default 20) copies of it with wrong checksums,
                // written raw in one write (unpaced also on a paced line: they arrive
                // together, as after a host that was busy)
  Stream,       // in place of the frame, `value` (default 10) packets of another kind
                // (position data, id 51, `bytes` or 64 zero bytes as data), one every
                // `delay_ms` (default 1000); the receiver reads nothing meanwhile
  Ahead,        // the frame goes out sound, right behind `bytes` in the same write (a stray or a
                // damaged frame that noise made); with no `bytes`, behind `value` (default 1)
                // copies of it with wrong checksums. The receiver has done what the host's packet
                // asked: an upload's record is logged
  Behind,       // the frame goes out sound, with `bytes` right behind it in the same write (an
                // answer too many); with no `bytes`, a second copy of it. An upload's record is
                // logged
};

// Ways a frame is damaged on the line.
enum class Damage {
  LoneDle,      // a DLE that is neither stuffed nor closing, inside the frame
  DleEtxAlone,  // only a DLE ETX arrives
  Cut,          // only the first 6 bytes arrive
  ByteLost,     // one byte inside the frame is lost
  ByteAdded,    // one byte is added inside the frame
  Noise,        // noise holding a DLE arrives instead of the frame
};
constexpr Damage kEveryDamage[] = {Damage::LoneDle,  Damage::DleEtxAlone, Damage::Cut,
                                   Damage::ByteLost, Damage::ByteAdded,   Damage::Noise};
const char* DamageName(Damage damage);
// What arrives of a frame's line bytes (as EncodeFrame gives them) so damaged.
std::string Damaged(const std::string& line_bytes, Damage damage);

struct Fault {
  // Brace-initialise in this order: {step, kind, index, attempt, value, delay_ms, bytes, scope}.
  Fault(Step step_ = Step::ProductRequestAck, FaultKind kind_ = FaultKind::Silence, int index_ = -1,
        int attempt_ = 1, int value_ = -1, int delay_ms_ = -1, std::string bytes_ = {}, int scope_ = -1)
      : step(step_),
        kind(kind_),
        index(index_),
        attempt(attempt_),
        value(value_),
        delay_ms(delay_ms_),
        bytes(std::move(bytes_)),
        scope(scope_) {}
  Step step;
  FaultKind kind;
  int index;          // record index for the indexed steps, -1: any
  int attempt;        // strikes the n-th time (1-based) this step is reached since Start(), counted
                      // apart for each index and scope (below); 0: every time
  int value;          // parameter of the kind, -1: its default
  int delay_ms;       // for Split, Delay, Apart, CloseLine; -1: the kind's default
  std::string bytes;  // for Garbage, ReplaceData; with any other kind but Silence,
                      // written on the line right before the frame (a stray frame ahead of a Nak)
  // Which transfer: for the download steps (CommandAck, Records, Record,
  // XferComplete) the transfer command served (A010: 7 waypoints, 4 routes;
  // A011: 21, 8); for the upload steps (RecordsAck, RecordAck, XferCompleteAck)
  // the id of the host's packet answered (so a waypoint upload and a route
  // upload count apart); ignored for the other steps. -1: any.
  int scope;
};

struct ReceiverConfig {
  // Product Data: id, software version, description (NUL-ended on the line),
  // then each extra string NUL-ended.
  uint16_t product_id = 1000;
  int16_t software_version = 300;
  std::string description = "Simulated GPS Receiver";
  std::vector<std::string> extra_strings;
  // Data of each Extended Product Data packet (pid 248), in order.
  std::vector<std::string> ext_product_data;
  // The A001 list. Empty: no Protocol Array is sent (the host uses its
  // fallback table), unless `protocol_array_raw` is set.
  std::vector<std::string> protocols;
  std::optional<std::string> protocol_array_raw;  // exact data of the Protocol Array packet
  Link link = Link::L001;
  Command command = Command::A010;
  // What the receiver holds, in its own record types.
  std::vector<std::string> waypoints;
  std::vector<RouteItem> routes;
  std::vector<Fault> faults;
  // Bytes leave at 9600 baud (960 bytes/s) in chunks of `pace_chunk`, and the
  // host's frames are taken only after the time they need on such a line.
  bool pace_9600 = false;
  int pace_chunk = 16;
  // Every answer to a frame of the host goes out this long after the frame
  // came (a receiver that stores each record before it answers).
  int reply_delay_ms = 0;
  // The Extended Product Data packets and the Protocol Array go out right
  // behind the Product Data, without waiting for the host's Acks, as many
  // receivers send them.
  bool list_behind_product_data = false;
};

// ---------------------------------------------------------------------------
// The receiver

// An upload as the receiver saw it.
struct Upload {
  int announced = 0;                                    // count of the host's Records packet
  std::vector<Frame> packets;                           // accepted record packets (id, data), in order
  bool complete = false;                                // Transfer Complete received
  int command = -1;                                     // first data byte of that Transfer Complete
  std::vector<std::string> Waypoints(Link link) const;  // data of waypoint packets
  std::vector<RouteItem> RouteItems(Link link) const;   // route rows by packet id
};

class SimulatedReceiver {
 public:
  explicit SimulatedReceiver(ReceiverConfig config = {});
  ~SimulatedReceiver();
  SimulatedReceiver(const SimulatedReceiver&) = delete;
  SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;

  // Opens the pty and starts the thread; false (with errno set) when no pty.
  bool Start();
  // Stops the thread and closes the line. Safe to call twice.
  void Stop();
  // The path the host opens, e.g. /dev/pts/7 (empty before Start()).
  std::string SlavePath() const;

  // Adds a fault while running (thread-safe).
  void AddFault(const Fault& fault);
  // Replaces what the receiver holds (thread-safe; used by the next download).
  void SetWaypoints(std::vector<std::string> waypoints);
  void SetRoutes(std::vector<RouteItem> routes);

  // What happened (thread-safe copies).
  std::vector<Frame> ReceivedFrames() const;  // every frame from the host, in order
  std::vector<Frame> SentFrames() const;      // every frame written, as written (faults applied)
  int CountReceived(uint8_t id) const;        // frames of the host with that id
  std::vector<Upload> Uploads() const;        // every upload begun, in order
  Upload LastUpload() const;                  // the latest one (empty when none)
  int CompletedTransfers() const;             // downloads and uploads that reached Transfer Complete
  bool LineClosed() const;                    // a CloseLine fault struck

  // Waits until CompletedTransfers() >= n; false on time-out.
  bool WaitForCompletedTransfers(int n, int timeout_ms) const;
  // Waits until no byte has come or gone for `quiet_ms`; false on time-out.
  bool WaitQuiet(int quiet_ms, int timeout_ms) const;

  // The configuration; read it before Start() or after Stop() (AddFault and
  // the setters change it while the receiver runs).
  const ReceiverConfig& Config() const { return config_; }

 private:
  struct Pending {
    std::string bytes;
    int delay_before_ms = 0;
    bool raw = false;  // written at once, also on a paced line
  };
  enum class Mode { Idle, ProductDataSent, ExtSent, ArraySent, Download, DownloadDone, Upload };

  void Run();
  void HandleFrame(const Frame& frame);
  void HandleAck(uint8_t named);
  void HandleNak();
  void HandleCommand(uint8_t command);
  void SendDownloadItem(int i);
  void SendIdentNext();
  // Queues one frame for `step`; returns the fault kind that struck, if any.
  std::optional<FaultKind> Emit(Step step, int index, uint8_t id, std::string data, bool is_ack);
  void Cut(int delay_ms = 0);  // ends the current write
  bool Pause(int ms);          // sleeps unless stopped; false once stopped
  bool PauseUs(long long us);  // the same, to the microsecond
  void FlushWrites();
  bool WriteAll(const std::string& bytes, bool raw = false);
  void CloseLineNow();
  std::optional<Fault> TakeFault(Step step, int index, int scope);

  ReceiverConfig config_;
  LinkPids pids_{};
  uint8_t cmd_wpt_ = 0, cmd_rte_ = 0;

  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string slave_path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<Frame> received_;
  std::vector<Frame> sent_;
  std::vector<Upload> uploads_;
  int completed_ = 0;
  bool line_closed_ = false;
  long long last_activity_ms_ = 0;
  std::map<std::tuple<Step, int, int>, int> reached_;

  // Protocol state, touched by the thread only.
  FrameParser parser_;
  Mode mode_ = Mode::Idle;
  int ext_next_ = 0;
  Frame last_sent_;  // the last packet sent on the receiver's own account, for a Nak
  Step last_step_ = Step::ProductData;
  int last_index_ = -1;
  std::vector<Frame> download_;  // record packets of the running download
  uint8_t download_cmd_ = 0;
  int awaiting_ = -1;  // -1: Records packet; download_.size(): Transfer Complete
  int next_ = 0;       // next record not yet sent
  std::vector<Pending> pending_;
  std::string held_;  // a frame held back by a Hold fault
};

}  // namespace vesk::sim
