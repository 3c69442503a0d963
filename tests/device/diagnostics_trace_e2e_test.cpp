// The serial trace end to end: switched on with File > About, filled by an
// identification against the simulated receiver, listed by the report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/device_fixture.h"
#include "device/identification.h"
#include "device/link_state.h"
#include "documents/preference_state.h"
#include "platform/keyboard.h"
#include "platform/list_box.h"
#include "platform/serial.h"
#include "shell/about_command.h"
#include "shell/debug_window.h"
#include "sim/simulated_receiver.h"

namespace vesk {
namespace {

class DiagnosticsTraceE2E : public test::DeviceTest {
 protected:
  void TearDown() override {
    gps.Stop();
    SetKeyboardModifiersSource({});
    DestroyDebugWindow();
    TraceFlag = false;
    TraceArray.clear();
    DeviceTest::TearDown();
  }

  static void About(Qt::KeyboardModifiers keys) {
    SetKeyboardModifiersSource([keys] { return keys; });
    FileAbout_Action();
  }

  // The list's rows after the last "Serial port log ****" heading and its
  // spacer row.
  static std::vector<ReportRow> TraceRows() {
    ListBox& list = *DebugWindow().ListBox1;
    int start = -1;
    for (int row = 0; row < list.ListCount(); ++row)
      if (list.Cell(row, 1) == QStringLiteral("Serial port log ****")) start = row + 2;
    std::vector<ReportRow> rows;
    for (int row = start; start >= 0 && row < list.ListCount(); ++row)
      rows.push_back({list.Cell(row, 0).toStdString(), list.Cell(row, 1).toStdString()});
    return rows;
  }

  test::PluggedReceiver gps;
};

TEST_F(DiagnosticsTraceE2E, AReportListsThePortEventsSinceTheTraceWasSwitchedOn) {
  sim::ReceiverConfig cfg;
  cfg.product_id = 263;
  cfg.description = "Trail Unit";
  cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
  gps.Plug(cfg);

  TraceFlag = false;
  TraceArray = {"     Open:old"};
  About(Qt::ShiftModifier);  // the Control key
  ASSERT_TRUE(TraceFlag);
  ASSERT_FALSE(Initialize_GPS());

  About(Qt::ControlModifier);  // the Command key
  std::vector<ReportRow> trace = TraceRows();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_EQ(trace.front(), (ReportRow{"     Open", "sim"}));
  EXPECT_EQ(trace.back(), (ReportRow{"    Close", "sim"}));
  EXPECT_EQ(trace[1].first, "     Sent");
  EXPECT_EQ(trace[1].second.substr(0, 4), "10FE") << "the product request";
  bool received = false;
  for (const ReportRow& row : trace) {
    EXPECT_NE(row.second, "old");
    EXPECT_LE(row.second.size(), 32u);
    received = received || row.first == "Received";
  }
  EXPECT_TRUE(received);
  EXPECT_TRUE(TraceArray.empty());

  // A second report straight after has nothing new.
  About(Qt::ControlModifier);
  EXPECT_EQ(TraceRows(), (std::vector<ReportRow>{{"", "No entries"}}));
}

}  // namespace
}  // namespace vesk
