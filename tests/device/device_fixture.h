#pragma once
// The fixture of the device tests: a pseudo-terminal as the only serial port,
// short reply waits, scripted dialogs and the link's globals at their start.
#include <gtest/gtest.h>

#include <memory>

#include "device/pty_line.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

// Reply waits of the tests, in ticks: short, but long enough for a loaded
// machine to answer on a pseudo-terminal.
constexpr int32_t kTestReplyWaitBase = 12;
constexpr int32_t kTestPreferenceWaitTime = 3;

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens Window1's serial control on the line, as a transfer would.
  void OpenLine();
  // Brings bytes to the program in one read of the line.
  void Arrive(const std::string& bytes);

  std::unique_ptr<PtyLine> line;
  ScriptedPresenter presenter;
};

}  // namespace vesk::test
