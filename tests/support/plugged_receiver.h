#pragma once
// The simulated receiver plugged into the program for a test: its line made
// a serial port of the program's, and the reply waits made short.
#include <cstdint>
#include <memory>
#include <string>

#include "sim/simulated_receiver.h"

namespace vesk::test {

// Reply waits of the tests, in ticks: short, but long enough for a loaded
// machine to answer on a pseudo-terminal.
constexpr int32_t kTestReplyWaitBase = 12;
constexpr int32_t kTestPreferenceWaitTime = 3;

// The waits above in place of the program's own.
void UseTestReplyWaits();

// The line at path becomes the system's only port, and the chosen one.
void UseOnlySerialPort(const std::string& path, const std::string& name = "sim");

// Holds at most one running receiver. Stopping it, or the end of the test,
// closes the program's line first, then the receiver's, and takes the test's
// ports away.
class PluggedReceiver {
 public:
  PluggedReceiver() = default;
  ~PluggedReceiver();
  PluggedReceiver(const PluggedReceiver&) = delete;
  PluggedReceiver& operator=(const PluggedReceiver&) = delete;

  // Starts a receiver of cfg in place of the one before; its line becomes the
  // only serial port and the chosen one.
  sim::SimulatedReceiver& Plug(sim::ReceiverConfig cfg);
  // Starts a receiver of cfg in place of the one before, for a test that
  // lists the ports itself.
  sim::SimulatedReceiver& Start(sim::ReceiverConfig cfg);
  void Stop();

  sim::SimulatedReceiver* operator->() const { return receiver_.get(); }
  explicit operator bool() const { return receiver_ != nullptr; }

 private:
  std::unique_ptr<sim::SimulatedReceiver> receiver_;
};

}  // namespace vesk::test
