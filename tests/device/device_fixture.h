#pragma once
// The fixture of the device tests: the program's state at its start, a
// pseudo-terminal as the only serial port, short reply waits and scripted
// dialogs.
#include <gtest/gtest.h>

#include <memory>

#include "device/pty_line.h"
#include "platform/cursor.h"
#include "support/plugged_receiver.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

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
