// The simulated receiver: pty, thread and protocol engine.
#include "simulated_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vesk::sim {
namespace {

// Packet ids that are the same for every link; the link-dependent ids come from PidsOf.
constexpr uint8_t kAck = 6;
constexpr uint8_t kNak = 21;
constexpr uint8_t kProductRqst = 254;
constexpr uint8_t kProductData = 255;
constexpr uint8_t kExtProductData = 248;
constexpr uint8_t kProtocolArray = 253;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Kinds after which the host has not received a usable answer; an XferCompleteAck spoiled this way
// does not mark the upload complete.
bool Spoils(FaultKind k) {
  switch (k) {
    case FaultKind::Silence:
    case FaultKind::BadChecksum:
    case FaultKind::OtherId:
    case FaultKind::AckOtherId:
    case FaultKind::Nak:
    case FaultKind::ReplaceData:
    case FaultKind::Damage:
    case FaultKind::CloseLine:
    case FaultKind::Burst:
    case FaultKind::Stream:
      return true;
    default:
      return false;
  }
}

// Two bytes, the id followed by a NUL; used as the data of every Ack and Nak and of Transfer
// Complete.
std::string AckData(uint8_t id) { return std::string{static_cast<char>(id), '\0'}; }

}  // namespace

const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::LoneDle:
      return "a lone DLE inside the frame";
    case Damage::DleEtxAlone:
      return "DLE ETX alone";
    case Damage::Cut:
      return "the frame cut after 6 bytes";
    case Damage::ByteLost:
      return "a byte lost";
    case Damage::ByteAdded:
      return "a byte added";
    case Damage::Noise:
      return "noise";
  }
  return "";
}

// The offsets stay in range because the shortest encoded frame is 6 bytes, and byte 4 is the first
// one after DLE, id and size. DleEtxAlone and Noise replace the frame entirely.
std::string Damaged(const std::string& line_bytes, Damage damage) {
  std::string b = line_bytes;
  switch (damage) {
    case Damage::LoneDle:
      return b.insert(4, "\x10\x41");
    case Damage::DleEtxAlone:
      return "\x10\x03";
    case Damage::Cut:
      return b.substr(0, 6);
    case Damage::ByteLost:
      return b.erase(4, 1);
    case Damage::ByteAdded:
      return b.insert(4, "\x55");
    case Damage::Noise:
      return std::string("\x00\xAA\x10\x55\xFF", 5);
  }
  return b;
}

// The packet ids and commands are fixed from the link and command here; later setters change only
// faults, waypoints and routes.
SimulatedReceiver::SimulatedReceiver(ReceiverConfig config) : config_(std::move(config)) {
  pids_ = PidsOf(config_.link);
  std::tie(cmd_wpt_, cmd_rte_) = CommandsOf(config_.command);
}

SimulatedReceiver::~SimulatedReceiver() { Stop(); }

bool SimulatedReceiver::Start() {
  // A second Start while the thread runs does nothing and reports success.
  if (thread_.joinable()) return true;
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return false;
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    master_ = -1;
    return false;
  }
  slave_path_ = name;
  // Held open for the whole run so that the host's close does not hang up the
  // line; made raw so that nothing is echoed or translated before the host
  // sets the line up itself.
  slave_ = ::open(name, O_RDWR | O_NOCTTY);
  if (slave_ >= 0) {
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      cfsetispeed(&t, B9600);
      cfsetospeed(&t, B9600);
      tcsetattr(slave_, TCSANOW, &t);
    }
  }
  // A non-blocking master never stalls the thread; WriteAll polls when the pty is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // On failure the descriptors opened so far stay set, and Stop() closes them.
  if (pipe(wake_) != 0) return false;
  stop_ = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Activity is stamped at Start, so WaitQuiet measures from here if nothing has passed yet.
    last_activity_ms_ = NowMs();
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SimulatedReceiver::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    const char c = 0;
    // The wake byte is never read back, so every later poll and ppoll on the pipe returns at once
    // and the thread reaches stop_ quickly.
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    // Joined before the descriptors are closed, so the thread never touches a closed fd.
    thread_.join();
  }
  // Each fd is reset to -1, which makes a second Stop(), as from the destructor, a no-op.
  for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

std::string SimulatedReceiver::SlavePath() const { return slave_path_; }

void SimulatedReceiver::AddFault(const Fault& fault) {
  std::lock_guard<std::mutex> lock(mu_);
  config_.faults.push_back(fault);
}

void SimulatedReceiver::SetWaypoints(std::vector<std::string> waypoints) {
  std::lock_guard<std::mutex> lock(mu_);
  config_.waypoints = std::move(waypoints);
}

void SimulatedReceiver::SetRoutes(std::vector<RouteItem> routes) {
  std::lock_guard<std::mutex> lock(mu_);
  config_.routes = std::move(routes);
}

// The accessors return copies taken under mu_, so tests can call them while the thread is running.
std::vector<Frame> SimulatedReceiver::ReceivedFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

std::vector<Frame> SimulatedReceiver::SentFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return sent_;
}

int SimulatedReceiver::CountReceived(uint8_t id) const {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (const Frame& f : received_) n += f.id == id ? 1 : 0;
  return n;
}

std::vector<Upload> SimulatedReceiver::Uploads() const {
  std::lock_guard<std::mutex> lock(mu_);
  return uploads_;
}

Upload SimulatedReceiver::LastUpload() const {
  std::lock_guard<std::mutex> lock(mu_);
  return uploads_.empty() ? Upload{} : uploads_.back();
}

int SimulatedReceiver::CompletedTransfers() const {
  std::lock_guard<std::mutex> lock(mu_);
  return completed_;
}

bool SimulatedReceiver::LineClosed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return line_closed_;
}

// Woken by each completed transfer and by a line closing; the predicate rechecks the count, so a
// close alone ends the wait only when the timeout runs out.
bool SimulatedReceiver::WaitForCompletedTransfers(int n, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return completed_ >= n; });
}

// Polls every 5 ms until no read or finished write has happened for quiet_ms, or the timeout
// passes.
bool SimulatedReceiver::WaitQuiet(int quiet_ms, int timeout_ms) const {
  const long long deadline = NowMs() + timeout_ms;
  while (NowMs() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (NowMs() - last_activity_ms_ >= quiet_ms) return true;
    }
    SleepMs(5);
  }
  return false;
}

// ---------------------------------------------------------------------------
// The thread

void SimulatedReceiver::Run() {
  char buf[4096];
  while (!stop_) {
    // After CloseLineNow master_ is -1; the loop only watches the wake pipe until Stop().
    if (master_ < 0) {  // the line was closed by a fault: wait for Stop()
      pollfd p{wake_[0], POLLIN, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Timeouts loop back so stop_ is checked at least every 100 ms.
    if (::poll(p, 2, 100) <= 0) continue;
    if (p[1].revents != 0) break;
    if ((p[0].revents & POLLIN) == 0) {
      // A hang-up stays set while it lasts; the sleep keeps the loop from spinning on it.
      if (p[0].revents & (POLLHUP | POLLERR)) SleepMs(10);  // nobody on the slave side
      continue;
    }
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      SleepMs(5);
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      last_activity_ms_ = NowMs();
    }
    // The parser keeps a partial frame between reads, so frames split across reads are handled
    // once they end.
    for (const Frame& f : parser_.Feed(std::string(buf, static_cast<size_t>(n)))) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        received_.push_back(f);
      }
      // The host's frame has reached the receiver once its last byte would
      // have crossed the line, to the microsecond: in whole milliseconds an
      // Ack of 8 bytes took 9 ms in place of 8.3.
      if (config_.pace_9600)
        PauseUs(static_cast<long long>(EncodeFrame(f.id, f.data).size()) * 1000000 / 960);
      // Pause returns false once Stop() has been called, which ends the handling of this read.
      if (!Pause(config_.reply_delay_ms)) break;
      // The frames held back go out ahead of the reply, in its write.
      if (!held_.empty()) pending_.push_back({std::exchange(held_, {}), 0});
      HandleFrame(f);
      // Each reply and any fault bytes are queued by the handlers and written here, in queue
      // order.
      FlushWrites();
      // A CloseLine fault closed the line; frames left from this read are dropped.
      if (master_ < 0) break;
    }
  }
}

// Counts each (step, index, scope) reach even when no fault matches; the first configured fault
// that fits wins, with -1 matching any index or scope and attempt 0 matching every reach. For
// example attempt 2 on Record index 3 fires only when record 3 goes out the second time.
std::optional<Fault> SimulatedReceiver::TakeFault(Step step, int index, int scope) {
  std::lock_guard<std::mutex> lock(mu_);
  const int reached = ++reached_[{step, index, scope}];
  for (const Fault& f : config_.faults) {
    if (f.step != step) continue;
    if (f.index != -1 && f.index != index) continue;
    if (f.scope != -1 && scope != -1 && f.scope != scope) continue;
    if (f.attempt != 0 && f.attempt != reached) continue;
    return f;
  }
  return std::nullopt;
}

std::optional<FaultKind> SimulatedReceiver::Emit(Step step, int index, uint8_t id, std::string data,
                                                 bool is_ack) {
  // Download steps are scoped by the command being served; Acks of host packets by the id they
  // name; other steps match any scope.
  int scope = -1;
  switch (step) {
    case Step::CommandAck:
    case Step::Records:
    case Step::Record:
    case Step::XferComplete:
      scope = download_cmd_;
      break;
    case Step::RecordsAck:
    case Step::RecordAck:
    case Step::XferCompleteAck:
      scope = static_cast<uint8_t>(data[0]);
      break;
    default:
      break;
  }
  const std::optional<Fault> fault = TakeFault(step, index, scope);
  // Only data packets are remembered, so a Nak during identification repeats a packet, never an
  // Ack.
  if (!is_ack) {
    last_sent_ = Frame{id, data, true};
    last_step_ = step;
    last_index_ = index;
  }
  // There is always a last write to append to.
  if (pending_.empty()) pending_.push_back({});
  if (!fault) {
    std::string bytes = EncodeFrame(id, data);
    pending_.back().bytes += bytes;
    std::lock_guard<std::mutex> lock(mu_);
    sent_.push_back({id, data, true});
    return std::nullopt;
  }
  uint8_t out_id = id;
  uint8_t delta = 0;
  const int value = fault->value;
  switch (fault->kind) {
    // Nothing is queued or logged, as if the receiver never answered.
    case FaultKind::Silence:
      return fault->kind;
    case FaultKind::BadChecksum:
      // The checksum is shifted by 0x5A, and the sent log records the frame as a bad checksum.
      delta = 0x5A;
      break;
    case FaultKind::OtherId:
      // A negative value sends the frame under id 99.
      out_id = static_cast<uint8_t>(value < 0 ? 99 : value);
      break;
    case FaultKind::AckOtherId:
      if (data.empty()) data.resize(1);
      data[0] = static_cast<char>(value < 0 ? 99 : value);
      break;
    case FaultKind::Nak:
      // An Ack turned into a Nak names what the Ack named; a data packet turned into one names its
      // own id.
      data = AckData(is_ack ? static_cast<uint8_t>(data.empty() ? 0 : data[0]) : id);
      out_id = kNak;
      break;
    case FaultKind::ReplaceData:
      data = fault->bytes;
      break;
    default:
      break;
  }
  const std::string bytes = EncodeFrame(out_id, data, delta);
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The log holds the frame after the id, data and checksum changes; extra copies from Ahead,
    // Burst and Stream are not logged.
    sent_.push_back({out_id, data, delta == 0});
  }
  // A stray frame (or any bytes) ahead of a frame that another fault spoils.
  if (fault->kind != FaultKind::Garbage && fault->kind != FaultKind::ReplaceData &&
      fault->kind != FaultKind::Stream && fault->kind != FaultKind::Ahead && fault->kind != FaultKind::Behind)
    pending_.back().bytes += fault->bytes;
  switch (fault->kind) {
    case FaultKind::Ahead:
      // By default value copies (one if negative) of the same frame with a bad checksum, or the
      // fault's bytes, go just ahead of the good frame.
      if (fault->bytes.empty()) {
        for (int i = 0; i < (value < 0 ? 1 : value); ++i)
          pending_.back().bytes += EncodeFrame(out_id, data, 0x5A);
      } else {
        pending_.back().bytes += fault->bytes;
      }
      pending_.back().bytes += bytes;
      break;
    case FaultKind::Behind:
      // The good frame is followed by a second copy of itself, or by the fault's bytes.
      pending_.back().bytes += bytes;
      pending_.back().bytes += fault->bytes.empty() ? bytes : fault->bytes;
      break;
    case FaultKind::Garbage:
      // Junk comes first; a delay of zero or more splits it from the frame into a separate write
      // after that delay.
      pending_.back().bytes += fault->bytes.empty() ? std::string("\x00\xAA\x55\xFF", 4) : fault->bytes;
      if (fault->delay_ms >= 0) Cut(fault->delay_ms);
      pending_.back().bytes += bytes;
      break;
    case FaultKind::Damage:
      // The damaged bytes replace the frame; a negative value gives Damage 0.
      pending_.back().bytes += Damaged(bytes, static_cast<Damage>(std::max(0, value)));
      break;
    case FaultKind::Split: {
      // By default the frame splits at half its length; a value of zero or more cuts at that byte
      // count.
      size_t cut = bytes.size() / 2;
      if (value >= 0) {
        cut = std::min(static_cast<size_t>(value), bytes.size());
      } else {
        const size_t pair = bytes.find("\x10\x10", 2);
        // Otherwise the cut falls inside the first doubled DLE after DLE and id (value -1) or just
        // after it (other negatives), only if that pair ends before the closing DLE ETX.
        if (pair != std::string::npos && pair + 2 < bytes.size() - 2) cut = value == -1 ? pair + 1 : pair + 2;
      }
      pending_.back().bytes += bytes.substr(0, cut);
      // The second part becomes its own write, after 30 ms by default.
      pending_.push_back({bytes.substr(cut), fault->delay_ms < 0 ? 30 : fault->delay_ms});
      break;
    }
    case FaultKind::Delay:
      // The whole frame becomes a separate write after delay_ms, or at once.
      pending_.push_back({bytes, fault->delay_ms < 0 ? 0 : fault->delay_ms});
      break;
    case FaultKind::Hold:
      // Held bytes go out ahead of the reply to the host's next frame, as Run queues them.
      held_ += bytes;
      break;
    case FaultKind::CloseLine:
      // Only the first value bytes go out (none if negative) before the line is closed.
      pending_.back().bytes += bytes.substr(0, static_cast<size_t>(std::max(0, value)));
      FlushWrites();
      // A hang-up discards what the host has not read yet: give it time to read
      // the part of the frame that went out.
      if (value > 0) Pause(fault->delay_ms < 0 ? 100 : fault->delay_ms);
      // After the close no later write goes out; Run stops reading until Stop().
      CloseLineNow();
      break;
    case FaultKind::Apart:
      pending_.back().bytes += bytes;
      // The frame ends its write, so whatever is queued next goes separately after delay_ms.
      Cut(fault->delay_ms < 0 ? 0 : fault->delay_ms);
      break;
    case FaultKind::Burst: {
      std::string burst;
      // The intended frame is not sent: value copies (20 by default) with a bad checksum go in one
      // unpaced write.
      for (int i = 0; i < (value < 0 ? 20 : value); ++i) burst += EncodeFrame(out_id, data, 0x5A);
      pending_.push_back({burst, 0, true});
      Cut();
      break;
    }
    case FaultKind::Stream: {
      // The intended frame is not sent: value frames (10 by default) with id 51 go out as separate
      // writes, 1000 ms apart by default.
      const std::string other = EncodeFrame(51, fault->bytes.empty() ? std::string(64, '\0') : fault->bytes);
      for (int i = 0; i < (value < 0 ? 10 : value); ++i)
        pending_.push_back({other, i == 0 ? 0 : (fault->delay_ms < 0 ? 1000 : fault->delay_ms)});
      Cut();
      break;
    }
    default:
      // Kinds with no special handling here, such as Together, send the frame unchanged; the
      // returned kind lets the caller change what follows.
      pending_.back().bytes += bytes;
      break;
  }
  return fault->kind;
}

bool SimulatedReceiver::Pause(int ms) { return PauseUs(static_cast<long long>(ms) * 1000); }

// Waits on the wake pipe, so Stop() cuts any pause short; the result says whether to go on.
bool SimulatedReceiver::PauseUs(long long us) {
  if (us <= 0) return !stop_;
  // Stop() wakes the pipe, which ends the pause at once.
  pollfd p{wake_[0], POLLIN, 0};
  const timespec span{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  ::ppoll(&p, 1, &span, nullptr);
  return !stop_;
}

// An empty entry forces a write boundary, with delay_ms of waiting before the next entry.
void SimulatedReceiver::Cut(int delay_ms) { pending_.push_back({"", delay_ms}); }

// Swaps the queue out first so entries queued later start a new batch; a stop or failed write
// drops the rest of the batch.
void SimulatedReceiver::FlushWrites() {
  std::vector<Pending> writes;
  writes.swap(pending_);
  for (const Pending& w : writes) {
    if (!Pause(w.delay_before_ms)) return;
    if (w.bytes.empty()) continue;
    if (!WriteAll(w.bytes, w.raw)) return;
  }
}

bool SimulatedReceiver::WriteAll(const std::string& bytes, bool raw) {
  if (master_ < 0) return false;
  // At 9600 baud a byte takes 10 bits, so 960 bytes a second; raw writes skip the pacing.
  const bool paced = config_.pace_9600 && !raw;
  const size_t chunk = paced ? static_cast<size_t>(std::max(1, config_.pace_chunk)) : bytes.size();
  auto next = std::chrono::steady_clock::now();
  size_t off = 0;
  while (off < bytes.size()) {
    if (stop_) return false;
    const size_t len = std::min(chunk, bytes.size() - off);
    if (paced) {
      std::this_thread::sleep_until(next);
      // Each chunk is due at the line time of the ones before it; for example 8-byte chunks go out
      // 8333 us apart.
      next += std::chrono::microseconds(static_cast<long long>(len) * 1000000 / 960);
    }
    size_t done = 0;
    while (done < len) {
      const ssize_t n = ::write(master_, bytes.data() + off + done, len - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        // The host is not reading: wait until the pty takes more.
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 50);
        if (stop_) return false;
      } else {
        // Any error other than EAGAIN or EINTR, such as a closed line, ends the write.
        return false;
      }
    }
    off += len;
  }
  std::lock_guard<std::mutex> lock(mu_);
  // Only a write sent whole counts as activity for WaitQuiet.
  last_activity_ms_ = NowMs();
  return true;
}

void SimulatedReceiver::CloseLineNow() {
  // Writes still queued are dropped with the line.
  pending_.clear();
  {
    // Flagged first: whoever sees the hang-up also sees LineClosed().
    std::lock_guard<std::mutex> lock(mu_);
    line_closed_ = true;
    cv_.notify_all();
  }
  for (int* fd : {&master_, &slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// ---------------------------------------------------------------------------
// Protocol

void SimulatedReceiver::HandleFrame(const Frame& f) {
  // Bad frames are answered through Emit under their own step, so faults can target the Nak as
  // well.
  if (!f.checksum_ok) {
    // A receiver asks again for a frame it could not read.
    Emit(Step::BadFrameNak, -1, kNak, AckData(f.id), true);
    return;
  }
  // The first data byte is the id an Ack names, or the command number of a command packet.
  const auto first = static_cast<uint8_t>(f.data.empty() ? 0 : f.data[0]);
  if (f.id == kAck) return HandleAck(first);
  if (f.id == kNak) return HandleNak();
  if (f.id == kProductRqst) {
    // A Product Request restarts identification from any mode.
    mode_ = Mode::Idle;
    const auto kind = Emit(Step::ProductRequestAck, -1, kAck, AckData(kProductRqst), true);
    // A receiver that did not take the request sends no Product Data; one
    // whose Ack was garbled on the way sends it all the same.
    if (kind == FaultKind::Silence || kind == FaultKind::Nak) return;
    if (master_ < 0) return;
    // By default Product Data is a separate write from its Ack; Together keeps them in one write,
    // and Apart has already set its own break.
    if (kind != FaultKind::Together && kind != FaultKind::Apart) Cut();
    std::string data;
    // Product id and software version go as 16-bit little-endian values, then the description and
    // each extra string, each ended by a NUL.
    data += static_cast<char>(config_.product_id & 0xFF);
    data += static_cast<char>(config_.product_id >> 8);
    data += static_cast<char>(static_cast<uint16_t>(config_.software_version) & 0xFF);
    data += static_cast<char>(static_cast<uint16_t>(config_.software_version) >> 8);
    data += config_.description + '\0';
    for (const std::string& s : config_.extra_strings) data += s + '\0';
    Emit(Step::ProductData, -1, kProductData, data, false);
    mode_ = Mode::ProductDataSent;
    ext_next_ = 0;
    // With this set, every Extended Product Data and the protocol array go out at once, without
    // waiting for Acks.
    if (config_.list_behind_product_data)
      while (mode_ != Mode::ArraySent && master_ >= 0) SendIdentNext();
    return;
  }
  if (f.id == pids_.command && f.data.size() >= 1) return HandleCommand(first);
  // A Records packet has exactly two data bytes, the count little-endian; for example 0x2C, 0x01
  // announces 300.
  if (f.id == pids_.records && f.data.size() == 2) {
    mode_ = Mode::Upload;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // A Records packet sent again before any record replaces the first.
      if (uploads_.empty() || uploads_.back().complete || !uploads_.back().packets.empty())
        uploads_.push_back({});
      // The reused or new entry is reset, so a repeated Records packet leaves one upload.
      uploads_.back() = {};
      uploads_.back().announced = static_cast<uint8_t>(f.data[0]) + 256 * static_cast<uint8_t>(f.data[1]);
    }
    Emit(Step::RecordsAck, -1, kAck, AckData(f.id), true);
    return;
  }
  if (mode_ == Mode::Upload && f.id == pids_.xfer_cmplt) {
    const auto kind = Emit(Step::XferCompleteAck, -1, kAck, AckData(f.id), true);
    // A spoiled Ack leaves the upload open, so the host's repeat of Transfer Complete counts it
    // just once.
    if (kind && Spoils(*kind)) return;
    std::lock_guard<std::mutex> lock(mu_);
    uploads_.back().complete = true;
    uploads_.back().command = first;
    mode_ = Mode::Idle;
    ++completed_;
    cv_.notify_all();
    return;
  }
  if (mode_ == Mode::Upload &&
      (f.id == pids_.wpt || f.id == pids_.rte_hdr || f.id == pids_.rte_wpt || f.id == pids_.rte_link)) {
    int index;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // The index counts records stored so far in this upload, so index-based faults fire on the
      // nth record.
      index = static_cast<int>(uploads_.back().packets.size());
    }
    // A record received whole is stored, whatever becomes of its answer on
    // the way back; only a refusal leaves it out.
    const auto kind = Emit(Step::RecordAck, index, kAck, AckData(f.id), true);
    if (kind == FaultKind::Nak) return;
    std::lock_guard<std::mutex> lock(mu_);
    uploads_.back().packets.push_back({f.id, f.data, true});
    return;
  }
  // Anything else (an Ack of our Protocol Array, a packet of a protocol we do
  // not speak) is ignored, as a receiver does.
}

void SimulatedReceiver::HandleCommand(uint8_t command) {
  // Commands other than the two downloads get an Ack and nothing more.
  if (command != cmd_wpt_ && command != cmd_rte_) {
    // Commands we do not serve (PVT on/off, time, power, ...) are acknowledged.
    Emit(Step::OtherCommandAck, -1, kAck, AckData(pids_.command), true);
    return;
  }
  download_cmd_ = command;
  const auto kind = Emit(Step::CommandAck, -1, kAck, AckData(pids_.command), true);
  if (master_ < 0) return;
  // The host has no Ack and will ask again; nothing is prepared.
  if (kind == FaultKind::Silence) return;
  download_.clear();
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The records are copied under mu_, so setters called during a download do not change it.
    if (command == cmd_wpt_) {
      for (const std::string& w : config_.waypoints) download_.push_back({pids_.wpt, w, true});
    } else {
      for (const RouteItem& r : config_.routes) {
        const uint8_t id = r.kind == RouteItem::Kind::Header     ? pids_.rte_hdr
                           : r.kind == RouteItem::Kind::Waypoint ? pids_.rte_wpt
                                                                 : pids_.rte_link;
        download_.push_back({id, r.record, true});
      }
    }
  }
  const int n = static_cast<int>(download_.size());
  mode_ = Mode::Download;
  // awaiting_ of -1 waits for the Ack of the Records packet; next_ is the index of the next item
  // to send.
  awaiting_ = -1;
  next_ = 0;
  Emit(Step::Records, -1, pids_.records, std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)},
       false);
}

void SimulatedReceiver::SendDownloadItem(int i) {
  const int n = static_cast<int>(download_.size());
  if (i == n) {
    Emit(Step::XferComplete, -1, pids_.xfer_cmplt, AckData(download_cmd_), false);
    mode_ = Mode::DownloadDone;
    // next_ past n keeps later Acks from sending anything more.
    next_ = n + 1;
    // The host may or may not acknowledge Transfer Complete: the transfer is
    // complete once it has gone out.
    FlushWrites();
    std::lock_guard<std::mutex> lock(mu_);
    ++completed_;
    cv_.notify_all();
    return;
  }
  const Frame& f = download_[static_cast<size_t>(i)];
  const auto kind = Emit(Step::Record, i, f.id, f.data, false);
  next_ = i + 1;
  // Together sends the next item at once in the same write, and chains on while the following
  // items also match Together.
  if (kind == FaultKind::Together && master_ >= 0) SendDownloadItem(i + 1);
}

void SimulatedReceiver::HandleAck(uint8_t named) {
  switch (mode_) {
    case Mode::ProductDataSent:
      if (named == kProductData) SendIdentNext();
      return;
    case Mode::ExtSent:
      if (named == kExtProductData) SendIdentNext();
      return;
    case Mode::Download: {
      const int n = static_cast<int>(download_.size());
      // Before the first record the Ack must name the Records id, afterwards the id of the record
      // awaited; any other Ack is ignored.
      const uint8_t expected = awaiting_ < 0 ? pids_.records : download_[static_cast<size_t>(awaiting_)].id;
      if (named != expected) return;
      ++awaiting_;
      // Items sent ahead by Together are not sent again; for example after Together on record 0,
      // next_ is 2, the Ack of 0 sends nothing and the Ack of 1 sends item 2.
      if (awaiting_ >= next_ && next_ <= n) SendDownloadItem(awaiting_);
      return;
    }
    default:
      return;
  }
}

void SimulatedReceiver::SendIdentNext() {
  // Each Extended Product Data waits for its own Ack before the next one.
  if (ext_next_ < static_cast<int>(config_.ext_product_data.size())) {
    const int i = ext_next_++;
    Emit(Step::ExtProductData, i, kExtProductData, config_.ext_product_data[static_cast<size_t>(i)], false);
    mode_ = Mode::ExtSent;
    return;
  }
  mode_ = Mode::ArraySent;
  // A raw array is sent in place of the key list; with neither, nothing goes out but the mode
  // still becomes ArraySent.
  if (config_.protocol_array_raw) {
    Emit(Step::ProtocolArray, -1, kProtocolArray, *config_.protocol_array_raw, false);
  } else if (!config_.protocols.empty()) {
    Emit(Step::ProtocolArray, -1, kProtocolArray, EncodeProtocolArray(config_.protocols), false);
  }
}

void SimulatedReceiver::HandleNak() {
  switch (mode_) {
    case Mode::ProductDataSent:
    case Mode::ExtSent:
    case Mode::ArraySent:
      // Asked again during identification: the packet sent last goes again
      // (with no list, there is nothing to send again).
      if (mode_ == Mode::ArraySent && !config_.protocol_array_raw && config_.protocols.empty()) return;
      // The last data packet is resent under its original step and index, so attempt-based faults
      // can target the resend.
      Emit(last_step_, last_index_, last_sent_.id, last_sent_.data, false);
      return;
    case Mode::Download:
    case Mode::DownloadDone: {
      const int n = static_cast<int>(download_.size());
      // The Nak is not checked for the id it names; the position in the download decides what goes
      // again.
      if (awaiting_ < 0) {
        Emit(Step::Records, -1, pids_.records,
             std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}, false);
        // next_ of 0 means the Ack of this Records packet sends item 0 again.
        next_ = 0;
        return;
      }
      if (awaiting_ >= n) {
        // Transfer Complete asked for again: sent again, not counted again.
        Emit(Step::XferComplete, -1, pids_.xfer_cmplt, AckData(download_cmd_), false);
        return;
      }
      // The awaited record goes again; Acks then continue from it.
      SendDownloadItem(awaiting_);
      return;
    }
    default:
      return;
  }
}

}  // namespace vesk::sim
