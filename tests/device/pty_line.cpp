#include "device/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "documents/preference_state.h"
#include "platform/serial.h"

namespace vesk::test {

PtyLine::PtyLine(const std::string& name) : name_(name) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  // Raw before the program opens it, so no byte is changed or echoed.
  termios settings{};
  tcgetattr(slave_, &settings);
  cfmakeraw(&settings);
  tcsetattr(slave_, TCSANOW, &settings);
  path_ = ttyname(slave_);
  ClearTestSerialPorts();
  HideSystemSerialPorts(true);
  AddTestSerialPort(name_, path_);
  PreferencePort = 0;
}

PtyLine::~PtyLine() {
  ClearTestSerialPorts();
  close(slave_);
  close(master_);
}

void PtyLine::Write(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
    done += static_cast<std::size_t>(n);
  }
}

void PtyLine::WaitUntilQueued(std::size_t n) const {
  for (int tries = 0; tries < 2000; ++tries) {
    int queued = 0;
    if (ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) >= n) return;
    usleep(500);
  }
  throw std::runtime_error("bytes written to the pseudo-terminal did not arrive");
}

std::string PtyLine::Read(int waitMs) const {
  std::string bytes;
  pollfd fd{master_, POLLIN, 0};
  int wait = waitMs;
  while (poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN)) {
    char chunk[4096];
    ssize_t n = read(master_, chunk, sizeof chunk);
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

std::string UnstuffedFrame(int id, const std::string& data) {
  int sum = id + static_cast<int>(data.size());
  for (char c : data) sum += static_cast<unsigned char>(c);
  return Bytes({16, id, static_cast<int>(data.size())}) + data + Bytes({(256 - sum % 256) % 256, 16, 3});
}

std::string Frame(int id, const std::string& data) {
  const std::string plain = UnstuffedFrame(id, data);
  std::string line = plain.substr(0, 2);
  for (std::size_t i = 2; i + 2 < plain.size(); ++i) {
    line += plain[i];
    if (plain[i] == 16) line += plain[i];
  }
  return line + plain.substr(plain.size() - 2);
}

ScriptedPeer::ScriptedPeer(const PtyLine& line, Responder responder)
    : line_(line), responder_(std::move(responder)), thread_([this] { run(); }) {}

ScriptedPeer::ScriptedPeer(const PtyLine& line, std::vector<std::string> replies)
    : ScriptedPeer(line, [replies = std::move(replies)](int index, const std::string&) {
        return static_cast<std::size_t>(index) < replies.size() ? replies[static_cast<std::size_t>(index)]
                                                                : std::string();
      }) {}

ScriptedPeer::~ScriptedPeer() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> ScriptedPeer::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

void ScriptedPeer::run() {
  std::string pending;
  int index = 0;
  while (!stop_) {
    pending += line_.Read(20);
    for (;;) {
      const std::size_t start = pending.find('\x10');
      if (start == std::string::npos) {
        pending.clear();
        break;
      }
      pending.erase(0, start);
      // Unstuff from the size byte on until the DLE ETX that ends the frame.
      std::string frame = pending.substr(0, 2);
      std::size_t i = 2;
      bool whole = false;
      while (i + 1 < pending.size()) {
        if (pending[i] == 16 && pending[i + 1] == 3) {
          frame += pending.substr(i, 2);
          whole = true;
          i += 2;
          break;
        }
        frame += pending[i];
        i += pending[i] == 16 && pending[i + 1] == 16 ? 2 : 1;
      }
      if (!whole || pending.size() < 2) break;
      pending.erase(0, i);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
      }
      const std::string reply = responder_(index++, frame);
      if (!reply.empty()) line_.Write(reply);
    }
  }
}

}  // namespace vesk::test
