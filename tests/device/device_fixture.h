#pragma once
// The fixture of the device tests: the program's state at its start, a
// pseudo-terminal as the only serial port, short reply waits and scripted
// dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "device/pty_line.h"
#include "platform/cursor.h"
#include "support/plugged_receiver.h"
#include "support/scripted_presenter.h"

namespace vesk::test {

// Also records the application's cursor as each message is shown, and keeps
// each message open for HoldMs, as a person reading it would: the line is not
// read meanwhile.
class DevicePresenter : public ScriptedPresenter {
 public:
  std::vector<MouseCursor> Cursors;
  int HoldMs = 0;
  DialogAnswer ShowMessageDialog(const MessageDialog& dialog) override {
    Cursors.push_back(ApplicationCursor());
    if (HoldMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(HoldMs));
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
