#pragma once
// A pseudo-terminal standing in for the serial line: its slave end is the only
// port in the system's list (PreferencePort 0) and the test plays the
// receiver on the master end.
#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::test {

class PtyLine {
 public:
  explicit PtyLine(const std::string& name = "pty-gps");
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // Raw bytes to the program, in one write.
  void Write(const std::string& bytes) const;
  // Returns once the program's end of the line holds at least n unread bytes,
  // so that one poll delivers them in one read.
  void WaitUntilQueued(std::size_t n) const;
  // Every byte the program has written so far, waiting up to waitMs for the
  // first one.
  std::string Read(int waitMs) const;

  int Master() const { return master_; }
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // held open so the master never sees the line hang up
  std::string name_;
  std::string path_;
};

// The bytes of a list of values 0 to 255.
std::string Bytes(std::initializer_list<int> values);

// A receiver on the master end, on its own thread: each whole frame that the
// program writes is recorded (unstuffed, as sim::PlainFrame gives it) and
// answered with what the responder returns for it (nothing: silence). Frames
// for it are built with sim::EncodeFrame.
class ScriptedPeer {
 public:
  // index counts the program's frames from 0; frame is unstuffed.
  using Responder = std::function<std::string(int index, const std::string& frame)>;

  ScriptedPeer(const PtyLine& line, Responder responder);
  // Answers frame i with replies[i]; silence once the replies run out.
  ScriptedPeer(const PtyLine& line, std::vector<std::string> replies);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // The program's frames so far, unstuffed.
  std::vector<std::string> Frames() const;

 private:
  void run();

  const PtyLine& line_;
  Responder responder_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> frames_;
  std::thread thread_;
};

}  // namespace vesk::test
