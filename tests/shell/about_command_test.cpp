/*
 * Tests the File > About command, where the modifier keys held when it runs decide whether it
 * toggles the serial trace, appends a diagnostics report to the Debug window's list, or shows the
 * About window. The fixture resets the trace, the input buffer, the protocol table and the version
 * before each test, and destroys both windows after it, so every test starts from the same
 * globals. Hold swaps in a fixed source of modifier state, so a test picks the branch without real
 * key presses. Section and ListRows cut a report or the Debug list into rows that can be compared
 * whole.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QScreen>
#include <algorithm>
#include <string>
#include <vector>

#include "device/link_state.h"
#include "platform/keyboard.h"
#include "platform/list_box.h"
#include "platform/serial.h"
#include "platform/system_check.h"
#include "records/module_state.h"
#include "shell/about_command.h"
#include "shell/app.h"
#include "shell/about_window.h"
#include "shell/debug_window.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace vesk {
namespace {

using Rows = std::vector<ReportRow>;

// The Command key is Ctrl, the Control key Shift.
constexpr auto kCommand = Qt::ControlModifier;
constexpr auto kControl = Qt::ShiftModifier;

class AboutCommandTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // With the machine's ports hidden, the port section lists only ports a test adds, so an empty
    // run reports "Port Count" 0 on any host.
    HideSystemSerialPorts(true);
    TraceFlag = false;
    TraceArray.clear();
    InBuffer.clear();
    // A fresh table means the report lists only the keys the test sets, in the order they were
    // set: P000, D108, A010, not sorted.
    ProtocolTable = std::make_unique<ProtocolDictionary>();
    VeskVersionMajor = 2;
    VeskVersionMinor = 1;
    VeskVersionRevision = 0;
  }
  void TearDown() override {
    // An empty source replaces the one Hold installed, so held keys never carry into the next
    // test.
    SetKeyboardModifiersSource({});
    DestroyAboutWindow();
    DestroyDebugWindow();
    HideSystemSerialPorts(false);
    TraceFlag = false;
    TraceArray.clear();
    InBuffer.clear();
    ShellTest::TearDown();
  }

  static void Hold(Qt::KeyboardModifiers keys) {
    // The lambda captures the keys by value, so it keeps reporting the same set until it is
    // replaced.
    SetKeyboardModifiersSource([keys] { return keys; });
  }

  // The rows of a report after its heading row with that title, up to the
  // next heading (or the end).
  static Rows Section(const Rows& report, const std::string& title) {
    Rows rows;
    bool inside = false;
    for (const ReportRow& row : report) {
      // A heading row is marked by "****" in the first column. A section's rows start with the
      // blank row after its heading, which is why every expected section below begins with {"",
      // ""}.
      if (row.first == "****") {
        // Reaching the next heading ends the search, so only the first matching section is
        // returned, and an unknown title gives no rows.
        if (inside) break;
        inside = row.second == title;
        continue;
      }
      if (inside) rows.push_back(row);
    }
    return rows;
  }

  static Rows ListRows() {
    ListBox& list = *DebugWindow().ListBox1;
    Rows rows;
    for (int row = 0; row < list.ListCount(); ++row)
      rows.push_back({list.Cell(row, 0).toStdString(), list.Cell(row, 1).toStdString()});
    return rows;
  }
};

TEST_F(AboutCommandTest, TheKeysHeldChooseTheJob) {
  struct Case {
    Qt::KeyboardModifiers Keys;
    bool TraceSwitched, Report, About;
  };
  // Shift (kControl) wins over Ctrl (kCommand) when both are held. Alt and Meta are ignored and
  // fall through to the About window like no keys at all.
  for (Case c : {Case{Qt::NoModifier, false, false, true}, Case{kCommand, false, true, false},
                 Case{kControl, true, false, false}, Case{kControl | kCommand, true, false, false},
                 Case{Qt::AltModifier, false, false, true}, Case{Qt::MetaModifier, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Keys));
    // Each case starts with no windows and the trace off, so visibility and TraceFlag reflect only
    // that case.
    DestroyAboutWindow();
    DestroyDebugWindow();
    TraceFlag = false;
    Hold(c.Keys);
    EXPECT_TRUE(FileAbout_Action());
    EXPECT_EQ(TraceFlag, c.TraceSwitched);
    EXPECT_EQ(DebugWindowExists() && DebugWindow().isVisible(), c.Report);
    EXPECT_EQ(AboutWindowExists() && AboutWindow().isVisible(), c.About);
  }
}

TEST_F(AboutCommandTest, AboutAndTheUpdateCheckAreBoundToTheirItems) {
  MenuBar1Class& bar = *App().MenuBar;
  const std::vector<std::string> before = bar.MenuHandlerNames();
  App().AddMenuHandlers();
  EXPECT_TRUE(bar.HasMenuHandler("FileAbout"));
  EXPECT_TRUE(bar.HasMenuHandler("HelpCheckforUpdate"));
  // Only the handlers this test added are removed, which leaves the shared menu bar as it was
  // found.
  for (const std::string& name : bar.MenuHandlerNames())
    if (std::find(before.begin(), before.end(), name) == before.end()) bar.RemoveMenuHandler(name);
}

TEST_F(AboutCommandTest, TheTraceSwitchEmptiesTheTraceBothWays) {
  Hold(kControl);
  TraceArray = {"     Open:ttyS0"};
  // Switching the trace either way empties TraceArray, whether it held one entry or two.
  FileAbout_Action();
  EXPECT_TRUE(TraceFlag);
  EXPECT_TRUE(TraceArray.empty());
  TraceArray = {"     Open:ttyS0", "     Sent:1006"};
  FileAbout_Action();
  EXPECT_FALSE(TraceFlag);
  EXPECT_TRUE(TraceArray.empty());
}

TEST_F(AboutCommandTest, TheWholeReportInItsOrder) {
  VeskVersionMajor = 1;
  VeskVersionMinor = 10;
  VeskVersionRevision = 3;
  ProtocolTable->SetValue("P000", true);
  ProtocolTable->SetValue("D108", false);
  ProtocolTable->SetValue("A010", true);
  RouteArrayRecordType = "D202";
  RouteArrayTransferProtocol = "A201";
  RouteCount = 2;
  RouteRecordCount = 9;
  RouteRecordType = "D201";
  RouteRecordTypeFrom = "D202";
  RouteRecordTypeTo = "D201";
  RouteTransferProtocol = "    ";
  WaypointArrayRecordType = "D108";
  WaypointCount = 12;
  WaypointRecordType = "D103";
  WaypointRecordTypeFrom = "D108";
  WaypointRecordTypeTo = "";
  PreferenceDocumentFolder = "/home/ann/GPS/";
  PreferenceHeight = 312;
  PreferenceLeft = -20;
  PreferencePort = 1;
  PreferenceTop = 44;
  PreferenceUnits = "Metric";
  PreferenceWaitTime = 30;
  PreferenceWidth = 380;
  InBuffer = std::string("\x10\x05\xff", 3);
  TraceFlag = true;
  TraceArray = {"     Open:ttyUSB0", "    Close:ttyUSB0"};

  Rows report = Diagnostics_Report();
  ASSERT_GE(report.size(), 2u);
  // The version as the running system states it (its texts: system_version_test).
  EXPECT_EQ(report[1].second, RunningSystemVersion());
  report.erase(report.begin() + 1);  // the system's own row
  // Booleans print as "True"/"False", and the version as major.minor.revision, so 1, 10, 3 gives
  // "1.10.3". Each trace entry is split at its colon into label and value, keeping the label's
  // leading spaces.
  const Rows expected = {
      {"Vesk", "1.10.3"},
      {"", ""},
      {"****", "Serial Ports ****"},
      {"", ""},
      {"Port Count", "0"},
      {"", ""},
      {"****", "Protocol Table ****"},
      {"", ""},
      {"Key", "Value"},
      {"", ""},
      {"P000", "True"},
      {"D108", "False"},
      {"A010", "True"},
      {"", ""},
      {"****", "Variables ****"},
      {"", ""},
      {"RouteArrayRecordType", "D202"},
      {"RouteArrayTransferProtocol", "A201"},
      {"RouteCount", "2"},
      {"RouteRecordCount", "9"},
      {"RouteRecordType", "D201"},
      {"RouteRecordTypeFrom", "D202"},
      {"RouteRecordTypeTo", "D201"},
      {"RouteTransferProtocol", "    "},
      {"WaypointArrayRecordType", "D108"},
      {"WaypointCount", "12"},
      {"WaypointRecordType", "D103"},
      {"WaypointRecordTypeFrom", "D108"},
      {"WaypointRecordTypeTo", ""},
      {"", ""},
      {"****", "Preferences ****"},
      {"", ""},
      {"DocumentFolder", "/home/ann/GPS/"},
      {"Height", "312"},
      {"Left", "-20"},
      {"Port", "1"},
      {"Top", "44"},
      {"Units", "Metric"},
      {"WaitTime", "30"},
      {"Width", "380"},
      {"", ""},
      {"****", "Buffer ****"},
      {"", ""},
      {"Length", "3"},
      {"", ""},
      {"0000", "10 05 FF"},
      {"", ""},
      {"****", "Serial port log ****"},
      {"", ""},
      {"     Open", "ttyUSB0"},
      {"    Close", "ttyUSB0"},
  };
  EXPECT_EQ(report, expected);
  EXPECT_EQ(InBuffer, std::string("\x10\x05\xff", 3)) << "the dump only reads the buffer";
  EXPECT_TRUE(TraceArray.empty());
  // The report empties the trace it printed but leaves tracing switched on.
  EXPECT_TRUE(TraceFlag);
}

TEST_F(AboutCommandTest, EachPortHasItsBlockAndTheCountIsStored) {
  // The stale 7 shows that the report overwrites PortCount with the ports it actually counted.
  PortCount = 7;
  Rows none = Section(Diagnostics_Report(), "Serial Ports ****");
  EXPECT_EQ(none, (Rows{{"", ""}, {"Port Count", "0"}, {"", ""}}));
  EXPECT_EQ(PortCount, 0);

  AddTestSerialPort("Garmin USB", "/dev/pts/90");
  AddTestSerialPort("ttyUSB1", "/dev/ttyUSB1");
  Rows two = Section(Diagnostics_Report(), "Serial Ports ****");
  EXPECT_EQ(PortCount, 2);
  // Each port adds a block of seven rows after the three opening rows, so two ports give 3 + 14.
  // Port 1's block therefore starts at 3 + 7 = 10.
  ASSERT_EQ(two.size(), 3u + 14u);
  EXPECT_EQ(two[1], (ReportRow{"Port Count", "2"}));
  const char* labels[] = {"Port", "Name", "Input Driver", "Output Driver", "Rated Speed", "Maximum Speed", ""};
  for (int port = 0; port < 2; ++port)
    for (int i = 0; i < 7; ++i) EXPECT_EQ(two[3 + port * 7 + i].first, labels[i]);
  EXPECT_EQ(two[3].second, "0");
  EXPECT_EQ(two[4].second, "Garmin USB");
  // The "Input Driver" row holds the device path, not the port's display name.
  EXPECT_EQ(two[5].second, "/dev/pts/90");
  EXPECT_EQ(two[7].second, "9600");
  EXPECT_GE(std::stoi(two[8].second), 9600);
  EXPECT_EQ(two[10].second, "1");
  EXPECT_EQ(two[11].second, "ttyUSB1");
  EXPECT_EQ(two[16], (ReportRow{"", ""}));
}

TEST_F(AboutCommandTest, TheBufferDumpHasSixteenBytesARow) {
  auto bytes = [](std::size_t n) {
    std::string b;
    for (std::size_t i = 0; i < n; ++i) b += static_cast<char>(i % 256);
    return b;
  };
  const std::string full = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
  const std::string second = "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F";
  struct Case {
    std::size_t Length;
    Rows Expected;
  };
  // An empty buffer gives only the Length row, with no blank row under it. Seventeen bytes spill
  // one byte into a second row, labelled with its offset 0x10 as "0010".
  for (const Case& c : {Case{0, {{"", ""}, {"Length", "0"}}},
                        Case{16, {{"", ""}, {"Length", "16"}, {"", ""}, {"0000", full}}},
                        Case{17, {{"", ""}, {"Length", "17"}, {"", ""}, {"0000", full}, {"0010", "10"}}},
                        Case{32, {{"", ""}, {"Length", "32"}, {"", ""}, {"0000", full}, {"0010", second}}}}) {
    SCOPED_TRACE(c.Length);
    InBuffer = bytes(c.Length);
    EXPECT_EQ(Section(Diagnostics_Report(), "Buffer ****"), c.Expected);
  }

  InBuffer = bytes(65537);
  Rows big = Section(Diagnostics_Report(), "Buffer ****");
  // 65537 bytes fill 4096 full rows plus one row holding a single byte, giving 4097 dump rows.
  ASSERT_EQ(big.size(), 3u + 4097u);
  EXPECT_EQ(big[1], (ReportRow{"Length", "65537"}));
  // Row 0xFFF starts at offset 0xFFF0 = 65520, and since each byte is i % 256, it holds F0 through
  // FF.
  EXPECT_EQ(big[3 + 0xFFF], (ReportRow{"FFF0", "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF"}));
  // The last byte sits at offset 65536 = 0x10000, so the label grows to five digits, and its value
  // 65536 % 256 is 00.
  EXPECT_EQ(big.back(), (ReportRow{"10000", "00"}));
  // Bytes are joined by single spaces, so no row ends with a separator.
  for (std::size_t i = 3; i < big.size(); ++i) ASSERT_NE(big[i].second.back(), ' ');
}

TEST_F(AboutCommandTest, LongTraceLinesContinueInPiecesOf32) {
  const std::string hex32(32, 'A'), hex33 = std::string(32, 'B') + "C", hex64 = std::string(32, 'D') + std::string(32, 'E');
  TraceFlag = true;
  TraceArray = {"     Sent:" + hex32, "Received:" + hex33, "     Sent:" + hex64, "    Close:ttyS0"};
  Rows trace = Section(Diagnostics_Report(), "Serial port log ****");
  // Values longer than 32 characters continue on rows with an empty label: 33 characters give 32 +
  // 1, and 64 give two rows of 32.
  EXPECT_EQ(trace, (Rows{{"", ""},
                         {"     Sent", hex32},
                         {"Received", std::string(32, 'B')},
                         {"", "C"},
                         {"     Sent", std::string(32, 'D')},
                         {"", std::string(32, 'E')},
                         {"    Close", "ttyS0"}}));
  EXPECT_TRUE(TraceArray.empty());

  // The next report shows what came since: nothing.
  EXPECT_EQ(Section(Diagnostics_Report(), "Serial port log ****"), (Rows{{"", ""}, {"", "No entries"}}));

  // With the trace off the report ends with the buffer and leaves the trace alone.
  TraceFlag = false;
  // With tracing off, the log section is left out entirely. InBuffer was emptied in SetUp, so the
  // report's last row is the buffer's "Length" 0.
  TraceArray = {"     Open:ttyS0"};
  Rows report = Diagnostics_Report();
  EXPECT_EQ(report.back(), (ReportRow{"Length", "0"}));
  EXPECT_EQ(TraceArray.size(), 1u);
}

TEST_F(AboutCommandTest, TwoReportsStandOneBelowTheOtherInTheOpenWindow) {
  Hold(kCommand);
  FileAbout_Action();
  const Rows first = ListRows();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], (ReportRow{"Vesk", "2.1.0"}));
  ListBox& list = *DebugWindow().ListBox1;
  EXPECT_EQ(list.ListIndex(), 0);
  // The selection is moved away on purpose, to show that the next report puts it back at row 0.
  list.SetListIndex(5);
  FileAbout_Action();
  const Rows both = ListRows();
  ASSERT_EQ(both.size(), 2 * first.size());
  // The second report is appended below the first, not in place of it.
  EXPECT_EQ(Rows(both.begin() + static_cast<long>(first.size()), both.end()), first);
  EXPECT_EQ(list.ListIndex(), 0);
  EXPECT_EQ(list.ColumnAlignment(0), ColumnAlign::Right);
  EXPECT_EQ(list.ColumnAlignment(1), ColumnAlign::Left);
  EXPECT_EQ(DebugWindow().windowTitle(), QStringLiteral("Debug"));
}

TEST_F(AboutCommandTest, TheAboutWindowShowsTheVersionLine) {
  struct Case {
    uint8_t Major, Minor, Revision;
    const char* Label;
  };
  for (Case c : {Case{2, 1, 0, "Vesk version 2.1.0"}, Case{1, 10, 3, "Vesk version 1.10.3"}}) {
    // Each case destroys the window first, so AboutWindow() builds a new one with that case's
    // version.
    DestroyAboutWindow();
    VeskVersionMajor = c.Major;
    VeskVersionMinor = c.Minor;
    VeskVersionRevision = c.Revision;
    EXPECT_EQ(AboutWindow().Label1->text(), QString::fromLatin1(c.Label));
  }
  AboutWindowClass& w = AboutWindow();
  EXPECT_EQ(w.size(), QSize(475, 250));
  EXPECT_EQ(w.Label1->geometry(), QRect(205, 70, 240, 20));
  EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(153, 153, 153));
  EXPECT_EQ(w.windowTitle(), QString());
}

TEST_F(AboutCommandTest, EscapeClosesTheAboutWindow) {
  Hold(Qt::NoModifier);
  FileAbout_Action();
  QPointer<AboutWindowClass> window = &AboutWindow();
  ASSERT_TRUE(window->isVisible());
  // The window must be active for the key clicks to reach it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_A);
  EXPECT_TRUE(window && window->isVisible()) << "another key leaves it open";
  QTest::keyClick(window, Qt::Key_Escape);
  // QPointer goes null if Escape deletes the window, so the check accepts the window either
  // deleted or merely hidden.
  EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(AboutCommandTest, TheAboutWindowIsPlacedByIntegerDivisions) {
  // Results can be negative: a 400×100 area, smaller than the 475×250 window, places it at (-14,
  // -20).
  EXPECT_EQ(AboutWindow_Place(427, 900), std::make_pair(0, 246));
  EXPECT_EQ(AboutWindow_Place(400, 100), std::make_pair(-14, -20));
  EXPECT_EQ(AboutWindow_Place(1280, 800), std::make_pair(426, 212));

  // An open about window is moved there again.
  Hold(Qt::NoModifier);
  FileAbout_Action();
  AboutWindow().SetLeft(3);
  FileAbout_Action();
  // The expected position uses the primary screen's available area, the input the command's
  // placement is checked against.
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  auto [left, top] = AboutWindow_Place(available.width(), available.height());
  EXPECT_EQ(AboutWindow().Left(), left);
  EXPECT_EQ(AboutWindow().Top(), top);
}

TEST_F(AboutCommandTest, WithoutItsBackdropTheAboutWindowStillShowsTheVersion) {
  SetResourcesFolderForTesting(std::string("/nonexistent/vesk-resources"));
  // Cached pictures are dropped, so the window has to look for its backdrop in the missing folder.
  ForgetPictures();
  AboutWindowClass& w = AboutWindow();
  w.show();
  QImage shot = w.grab().toImage();
  // Even without the backdrop, the window still renders and keeps its version text.
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(w.Label1->text(), QStringLiteral("Vesk version 2.1.0"));
}

}  // namespace
}  // namespace vesk
