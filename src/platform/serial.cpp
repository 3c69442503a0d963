#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace vesk {

namespace {

std::vector<SerialPortInfo>& testPorts() {
  static std::vector<SerialPortInfo> ports;
  return ports;
}

bool systemPortsHidden = false;

// Listing reads the system's device tree, tens of milliseconds on a machine
// with many terminals, and one handler asks for the count and then each port
// (the start-up asks twice). A list is therefore kept until control returns
// to the event loop: one handler sees one listing, and a port plugged in
// meanwhile cannot shift its indexes.
std::optional<std::vector<SerialPortInfo>> heldPorts;

void forgetPorts() { heldPorts.reset(); }

// A listing started before the application object, taken by the first
// listing after it.
std::future<std::vector<SerialPortInfo>> prefetchedPorts;

std::vector<SerialPortInfo> systemPorts() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back({info.portName().toStdString(), info.systemLocation().toStdString()});
  return ports;
}

std::vector<SerialPortInfo> listPorts() {
  if (heldPorts) return *heldPorts;
  std::optional<std::vector<SerialPortInfo>> prefetched;
  if (prefetchedPorts.valid()) prefetched = prefetchedPorts.get();
  std::vector<SerialPortInfo> ports;
  if (!systemPortsHidden) ports = prefetched ? std::move(*prefetched) : systemPorts();
  std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
    return a.SystemLocation < b.SystemLocation;
  });
  ports.insert(ports.end(), testPorts().begin(), testPorts().end());
  if (QCoreApplication* app = QCoreApplication::instance()) {
    heldPorts = ports;
    QMetaObject::invokeMethod(app, forgetPorts, Qt::QueuedConnection);
  }
  return ports;
}

}  // namespace

bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // The slaves of the Unix 98 pseudo-terminals have majors 136 to 143.
  return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

void PrefetchSerialPorts() {
  if (!prefetchedPorts.valid()) prefetchedPorts = std::async(std::launch::async, systemPorts);
}

int32_t SerialPortCount() { return static_cast<int32_t>(listPorts().size()); }

std::vector<SerialPortInfo> SerialPorts() { return listPorts(); }

std::optional<SerialPortInfo> SerialPortAt(int32_t index) {
  auto ports = listPorts();
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return std::nullopt;
  return ports[static_cast<std::size_t>(index)];
}

void AddTestSerialPort(const std::string& name, const std::string& location) {
  testPorts().push_back({name, location});
  forgetPorts();
}

void ClearTestSerialPorts() {
  testPorts().clear();
  systemPortsHidden = false;
  forgetPorts();
}

void HideSystemSerialPorts(bool hide) {
  systemPortsHidden = hide;
  forgetPorts();
}

namespace {

speed_t speedOf(int32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// The longest a write waits for a port that takes no more bytes (a stalled
// handshake) before the rest is given up.
constexpr int kWriteStallMs = 1000;

}  // namespace

Serial::Serial() = default;
Serial::~Serial() { Close(); }

void Serial::SetSerialPort(const SerialPortInfo& port) {
  Close();
  port_ = port;
}

// The port is driven with POSIX calls directly: a transfer's every record is
// a write, a drain, a poll and a read, with nothing in between.
bool Serial::Open() {
  Close();
  const speed_t speed = speedOf(Baud);
  if (port_.SystemLocation.empty() || speed == B0) return false;
  const int fd = ::open(port_.SystemLocation.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return false;
  }
  termios line = saved;
  cfmakeraw(&line);
  // CLOCAL: the modem lines are not watched, so only a real hang-up (the
  // device gone) ends the line. CTS and XON off: no handshake of either kind.
  line.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS);
  line.c_cflag |= CREAD | CLOCAL | (Bits == 7 ? CS7 : CS8) | (Stop == 2 ? CSTOPB : 0) | (CTS ? CRTSCTS : 0);
  line.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (XON) line.c_iflag |= IXON | IXOFF;
  // VMIN 1: an empty line reads as "try again", so that a read of nothing
  // means a hang-up.
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  fd_ = fd;
  saved_ = saved;
  // Exclusive, as other serial programs keep it: no second opener meanwhile.
  if (::tcsetattr(fd, TCSANOW, &line) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    Close();
    return false;
  }
  // A pseudo-terminal has no modem lines and refuses to set them; a real
  // port that refuses is not usable as set up.
  int dtr = TIOCM_DTR;
  if (::ioctl(fd, DTR ? TIOCMBIS : TIOCMBIC, &dtr) != 0 && !IsPseudoTerminal(fd)) {
    Close();
    return false;
  }
  return true;
}

bool Serial::IsOpen() const { return fd_ >= 0; }

void Serial::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (IsOpen() && !lost_ && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The port's buffer is full: wait until it takes more.
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, kWriteStallMs);
      if (ready == 0) return;
      if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) lost_ = true;
    } else {
      lost_ = true;  // a hang-up or a device error
    }
  }
}

void Serial::XmitWait() {
  if (!IsOpen() || lost_) return;
  while (::tcdrain(fd_) != 0 && errno == EINTR) {
  }
}

void Serial::Poll(int maxMs) {
  const int wait = std::max(1, maxMs);
  if (!IsOpen()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return;
  }
  if (received_.empty() && !lost_) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready > 0 && (p.revents & POLLIN)) {
      readLine();
    } else if (ready > 0) {
      lost_ = true;  // a hang-up or an error with nothing left to read
    }
  }
  if (!received_.empty() && DataAvailable) DataAvailable();
}

void Serial::readLine() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, static_cast<std::size_t>(n));
      // A full buffer may have left more behind; anything less was all.
      if (static_cast<std::size_t>(n) < sizeof buffer) return;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Nothing to read after a ready poll: the end of the line (a hang-up)
      // or a device error.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) lost_ = true;
      return;
    }
  }
}

std::string Serial::ReadAll() {
  if (!injected_.empty()) {
    std::string bytes = std::move(injected_.front());
    injected_.pop_front();
    return bytes;
  }
  return std::exchange(received_, std::string());
}

void Serial::InjectForTest(const std::string& bytes) { injected_.push_back(bytes); }

void Serial::Flush() {
  if (!IsOpen()) return;
  ::tcflush(fd_, TCIFLUSH);
  received_.clear();
}

namespace {

// A receiver sends the frames of one answer back to back (an Ack and the
// packet behind it, say), leaving at most a few character times between them
// while it prepares the next. 100 character times (104 ms at 9600 baud) is
// many such pauses, with room for the delays of a busy machine that hands the
// bytes on, so a line this quiet has nothing more of an earlier attempt on
// its way; and it is short beside the reply wait, so a retry costs little.
// At faster rates 100 characters would shrink below those delays, hence the
// floor.
constexpr int kQuietChars = 100;
constexpr int kShortestQuietMs = 20;
// A line that chatters without end (noise, a receiver streaming positions)
// is given up on after this long; the attempt that follows deals with it.
constexpr int kLongestQuietFlushMs = 2000;

}  // namespace

int Serial::QuietGapMs() const {
  const int bitsPerChar = 1 + Bits + Stop;  // start bit, data bits, stop bits; no parity
  const int baud = Baud > 0 ? Baud : 9600;
  return std::max(kShortestQuietMs, (kQuietChars * bitsPerChar * 1000 + baud - 1) / baud);
}

void Serial::FlushUntilQuiet() {
  Flush();
  if (!IsOpen() || lost_) return;
  using Clock = std::chrono::steady_clock;
  const auto giveUp = Clock::now() + std::chrono::milliseconds(kLongestQuietFlushMs);
  const int gap = QuietGapMs();
  char discard[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
    if (left <= 0) return;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(gap, left)));
    if (ready == 0) return;  // quiet for the whole gap
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (!(p.revents & POLLIN)) {
      lost_ = true;  // a hang-up or an error with nothing left to read
      return;
    }
    const ssize_t n = ::read(fd_, discard, sizeof discard);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      lost_ = true;
      return;
    }
  }
}

void Serial::Close() {
  lost_ = false;
  received_.clear();
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::tcsetattr(fd_, TCSANOW, &saved_);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vesk
