#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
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

// What a write or a drain may take beyond the line's own time for its bytes: the
// machine's scheduling and a USB adapter's transfer latency. A port that needs
// more has stopped sending (a wedged adapter or driver).
constexpr int64_t kWriteMarginMs = 1000;

std::function<int(unsigned long, int)> modemLineAnswer;
std::function<int(int)> drainAnswer;

// 0 when the driver set the modem lines, else its error number.
int requestModemLines(int fd, unsigned long request, int bits) {
  if (modemLineAnswer) return modemLineAnswer(request, bits);
  return ::ioctl(fd, request, &bits) == 0 ? 0 : errno;
}

int drain(int fd) { return drainAnswer ? drainAnswer(fd) : ::tcdrain(fd); }

// A drain on a real port that has stopped sending waits for ever (USB
// adapters wait for their own FIFO without a bound). TIOCOUTQ cannot replace
// it: it leaves out the UART's or the adapter's FIFO, so a wait on it ends
// early. So the port's own drain is cut off by a timer of the draining
// thread: its signal goes to that thread alone (SIGEV_THREAD_ID), so no other
// thread's call is interrupted, and its handler does nothing and lacks
// SA_RESTART, so the drain returns EINTR. Two timer calls a record; the
// handler is installed while a port is open and the earlier one put back.
const int kDrainSignal = SIGRTMAX;
std::mutex drainSignalMutex;
int drainSignalUsers = 0;
struct sigaction drainSignalSaved {};

extern "C" void drainSignalHandler(int) {}

void holdDrainSignal() {
  const std::lock_guard<std::mutex> lock(drainSignalMutex);
  if (drainSignalUsers++ > 0) return;
  struct sigaction action {};
  action.sa_handler = drainSignalHandler;
  sigemptyset(&action.sa_mask);
  ::sigaction(kDrainSignal, &action, &drainSignalSaved);
}

void releaseDrainSignal() {
  const std::lock_guard<std::mutex> lock(drainSignalMutex);
  if (--drainSignalUsers == 0) ::sigaction(kDrainSignal, &drainSignalSaved, nullptr);
}

// After the deadline the timer fires again at this interval, in case its
// first signal came just before the drain began to wait.
constexpr long kDrainRepeatNs = 100'000'000;

timespec span(int64_t ms) {
  return {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
}

}  // namespace

void SetModemLineRequestForTest(std::function<int(unsigned long request, int bits)> answer) {
  modemLineAnswer = std::move(answer);
}

void SetDrainForTest(std::function<int(int fd)> drainer) { drainAnswer = std::move(drainer); }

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
  // The lock serial programs share: exclusive mode below keeps out a second
  // user but neither root nor a program that opened the port first. The
  // lock is the device's own (a /dev/serial/by-id name shares it), and the
  // kernel lets it go with the descriptor, so a crash leaves none behind.
  // Taken before the line is touched, so a refused open changes nothing; a
  // device that cannot be locked at all is opened as before.
  termios saved{};
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (held || ::tcgetattr(fd, &saved) != 0) {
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
  // A driver without modem lines (a pseudo-terminal, a USB serial driver
  // without modem control such as garmin_gps) refuses the request as not its
  // kind, and the port works all the same; any other refusal is a port that
  // is not usable as set up.
  const int refused = requestModemLines(fd, DTR ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
  if (refused != 0 && refused != ENOTTY && refused != EINVAL) {
    Close();
    return false;
  }
  holdDrainSignal();
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kDrainSignal;
  event._sigev_un._tid = ::gettid();
  drainTimed_ = ::timer_create(CLOCK_MONOTONIC, &event, &drainTimer_) == 0;
  if (!drainTimed_) releaseDrainSignal();
  return true;
}

bool Serial::IsOpen() const { return fd_ >= 0; }

void Serial::Write(const std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  std::size_t done = 0;
  while (IsOpen() && !lost_ && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      unsent_ += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The port's buffer is full and takes more as the line sends: what it
      // holds and what is left must be gone within the line's time for them.
      const Clock::time_point now = Clock::now();
      if (!deadline) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
        const int64_t left = static_cast<int64_t>(bytes.size() - done) + std::max(queued, 0);
        deadline = now + std::chrono::milliseconds(LineMs(left) + kWriteMarginMs);
      }
      if (now >= *deadline) {
        lost_ = true;  // the line has stopped sending
        return;
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
      if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) lost_ = true;
    } else {
      lost_ = true;  // a hang-up or a device error
    }
  }
}

int64_t Serial::LineMs(int64_t count) const {
  // A start bit, the data bits and the stop bits for each character.
  const int64_t bits = count * (1 + Bits + Stop);
  const int64_t baud = std::max<int64_t>(Baud, 1);
  return (bits * 1000 + baud - 1) / baud;
}

// Everything written since the last drain may still be in the port (its
// FIFO included), so the deadline is the line's time for all of it.
void Serial::XmitWait() {
  if (!IsOpen() || lost_ || unsent_ == 0) return;
  using Clock = std::chrono::steady_clock;
  const int64_t allowedMs = LineMs(unsent_) + kWriteMarginMs;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(allowedMs);
  if (drainTimed_) {
    const itimerspec arm{{0, kDrainRepeatNs}, span(allowedMs)};
    ::timer_settime(drainTimer_, 0, &arm, nullptr);
  }
  while (drain(fd_) != 0) {
    if (errno != EINTR) break;  // a hang-up: the next wait sees it
    if (Clock::now() >= deadline) {
      lost_ = true;  // the line has stopped sending
      break;
    }
  }
  if (drainTimed_) {
    const itimerspec disarm{};
    ::timer_settime(drainTimer_, 0, &disarm, nullptr);
  }
  unsent_ = 0;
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

void Serial::Close() {
  // What a lost line still holds for sending is dropped: closing a real port
  // waits for its output to drain, up to half a minute.
  if (fd_ >= 0 && lost_) ::tcflush(fd_, TCOFLUSH);
  lost_ = false;
  unsent_ = 0;
  received_.clear();
  if (drainTimed_) {
    ::timer_delete(drainTimer_);
    releaseDrainSignal();
    drainTimed_ = false;
  }
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::tcsetattr(fd_, TCSANOW, &saved_);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vesk
