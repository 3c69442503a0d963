#pragma once
// The fixture of the device tests: a pseudo-terminal as the only serial port,
// short reply waits, scripted dialogs and the link's globals at their start.
#include <gtest/gtest.h>

#include <memory>

#include "device/pty_line.h"
#include "platform/cursor.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

// Reply waits of the tests, in ticks: short, but long enough for a loaded
// machine to answer on a pseudo-terminal.
constexpr int32_t kTestReplyWaitBase = 12;
constexpr int32_t kTestPreferenceWaitTime = 3;

// Also records the application's cursor as each message is shown.
class DevicePresenter : public ScriptedPresenter {
 public:
  std::vector<MouseCursor> Cursors;
  DialogAnswer ShowMessageDialog(const MessageDialog& dialog) override {
    Cursors.push_back(ApplicationCursor());
    return ScriptedPresenter::ShowMessageDialog(dialog);
  }
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens Window1's serial control on the line, as a transfer would.
  void OpenLine();
  // Brings bytes to the program in one read of the line.
  void Arrive(const std::string& bytes);

  std::unique_ptr<PtyLine> line;
  DevicePresenter presenter;
};

}  // namespace vesk::test
