#pragma once
// A FIFO for a test of a reader that must refuse it at once. A reader that
// waits on it instead is let go after a safety net of 60 s (a writer comes
// and leaves at once, so the read ends), and Released() then says so: a
// regression fails the test rather than hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vesk::test {

class FifoGuard {
 public:
  explicit FifoGuard(std::string path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    watch_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
      released_ = true;
      // Opening the write end ends a reader's open; closing it, its reads.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    });
  }
  ~FifoGuard() {
    Finish();
    ::unlink(path_.c_str());
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  bool Made() const { return made_; }
  // Ends the watch; true when the reader had to be let go.
  bool Released() {
    Finish();
    return released_;
  }

 private:
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    if (watch_.joinable()) watch_.join();
  }

  std::string path_;
  bool made_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool released_ = false;
  std::thread watch_;
};

}  // namespace vesk::test
