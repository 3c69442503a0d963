/*
 * Puts a pseudo-terminal in place of the serial line and lets the test play the receiver on its
 * master end. PtyLine opens the pair, makes the slave end raw, registers its path as the only
 * serial port, and offers raw writes and timed reads on the master. ScriptedPeer runs a thread
 * that reads through the same PtyLine, parses frames, records them under a mutex and writes back
 * whatever its responder returns. The peer keeps only a reference to the line, so the PtyLine must
 * outlive it.
 */
#include "device/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/serial.h"
#include "sim/frames.h"
#include "support/plugged_receiver.h"

namespace vesk::test {

PtyLine::PtyLine(const std::string& name) : name_(name) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  // Raw before the program opens it, so no byte is changed or echoed.
  termios settings{};
  tcgetattr(slave_, &settings);
  cfmakeraw(&settings);
  tcsetattr(slave_, TCSANOW, &settings);
  path_ = ttyname(slave_);
  // The slave path is registered under name_ through UseOnlySerialPort, and the destructor undoes
  // this with ClearTestSerialPorts.
  UseOnlySerialPort(path_, name_);
}

PtyLine::~PtyLine() {
  ClearTestSerialPorts();
  close(slave_);
  close(master_);
}

void PtyLine::Write(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the buffer, so the loop resumes at done until every byte is
    // out; a zero or negative return throws instead of spinning.
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
    done += static_cast<std::size_t>(n);
  }
}

void PtyLine::WaitUntilQueued(std::size_t n) const {
  // The bound only ends a hang: a busy machine may hand the bytes on late.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    int queued = 0;
    // FIONREAD on the slave counts bytes that were written to the master and that the program has
    // not yet read.
    if (ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) >= n) return;
    usleep(500);
  }
  throw std::runtime_error("bytes written to the pseudo-terminal did not arrive");
}

std::string PtyLine::Read(int waitMs) const {
  std::string bytes;
  pollfd fd{master_, POLLIN, 0};
  int wait = waitMs;
  // The first poll waits the full waitMs, and each later poll waits only 20 ms, so the call
  // returns once the sender pauses; if nothing arrives within waitMs, the result is empty.
  while (poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN)) {
    char chunk[4096];
    ssize_t n = read(master_, chunk, sizeof chunk);
    // A read error or end of file ends the gathering, and the bytes read so far are kept.
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
    wait = 20;  // gather what follows at once
  }
  return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

ScriptedPeer::ScriptedPeer(const PtyLine& line, Responder responder)
    : line_(line), responder_(std::move(responder)), thread_([this] { run(); }) {}

ScriptedPeer::ScriptedPeer(const PtyLine& line, std::vector<std::string> replies)
    : ScriptedPeer(line, [replies = std::move(replies)](int index, const std::string&) {
        // An index past the list returns an empty string, which run() treats as silence.
        return static_cast<std::size_t>(index) < replies.size() ? replies[static_cast<std::size_t>(index)]
                                                                : std::string();
      }) {}

ScriptedPeer::~ScriptedPeer() {
  // stop_ is checked only between reads, and each read waits up to 20 ms, so join returns soon
  // after the flag is set.
  stop_ = true;
  thread_.join();
}

std::vector<std::string> ScriptedPeer::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

void ScriptedPeer::run() {
  // The parser is created once, outside the loop, so its state carries over from one read to the
  // next.
  sim::FrameParser parser;
  int index = 0;
  while (!stop_) {
    for (const sim::Frame& parsed : parser.Feed(line_.Read(20))) {
      // A wrong checksum stays wrong, so such a frame never equals the right one.
      const std::string frame = sim::PlainFrame(parsed.id, parsed.data, parsed.checksum_ok ? 0 : 1);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
      }
      // The responder runs on this thread, outside the lock, and index counts every frame,
      // including those whose checksum is wrong.
      const std::string reply = responder_(index++, frame);
      if (!reply.empty()) line_.Write(reply);
    }
  }
}

}  // namespace vesk::test
