/*
 * Plugs a simulated receiver in for a test: PluggedReceiver owns one receiver, Plug starts it and
 * makes its pseudo-terminal the only serial port, and Stop closes the program's port before the
 * receiver's line.
 */
#include "support/plugged_receiver.h"

#include <stdexcept>

#include "device/packet_layer.h"
#include "documents/preference_state.h"
#include "platform/serial.h"
#include "shell/window1.h"

namespace vesk::test {

void UseTestReplyWaits() {
  SetReplyWaitBase(kTestReplyWaitBase);
  PreferenceWaitTime = kTestPreferenceWaitTime;
}

void UseOnlySerialPort(const std::string& path, const std::string& name) {
  ClearTestSerialPorts();
  HideSystemSerialPorts(true);
  AddTestSerialPort(name, path);
  PreferencePort = 0;
}

PluggedReceiver::~PluggedReceiver() {
  Stop();
  ClearTestSerialPorts();
  HideSystemSerialPorts(false);
}

sim::SimulatedReceiver& PluggedReceiver::Plug(sim::ReceiverConfig cfg) {
  Start(std::move(cfg));
  UseOnlySerialPort(receiver_->SlavePath());
  return *receiver_;
}

sim::SimulatedReceiver& PluggedReceiver::Start(sim::ReceiverConfig cfg) {
  // Any receiver from before is stopped first, so its line is closed before the new one replaces
  // it.
  Stop();
  receiver_ = std::make_unique<sim::SimulatedReceiver>(std::move(cfg));
  if (!receiver_->Start()) throw std::runtime_error("the simulated receiver found no pseudo-terminal");
  return *receiver_;
}

void PluggedReceiver::Stop() {
  if (!receiver_) return;
  // Window1Exists is checked so Stop also works in tests that have no window.
  if (Window1Exists()) Window1().Serial1.Close();
  receiver_->Stop();
}

}  // namespace vesk::test
