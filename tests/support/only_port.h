#pragma once
// Tests that talk to the simulated receiver make its line the only serial port.
#include <string>

#include "documents/preference_state.h"
#include "platform/serial.h"

namespace vesk::test {

// The line at path becomes the system's only port, and the chosen one.
inline void UseOnlySerialPort(const std::string& path) {
  ClearTestSerialPorts();
  HideSystemSerialPorts(true);
  AddTestSerialPort("sim", path);
  PreferencePort = 0;
}

}  // namespace vesk::test
