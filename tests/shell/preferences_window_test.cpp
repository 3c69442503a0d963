/*
 * Tests for the preferences window and its effects on the main window. On opening, the window
 * shows the current settings. Each control writes its global preference at once and sets
 * PreferenceChangeFlag. Closing writes the preference file only when something changed. A position
 * or unit change redraws the main window's status line for the chosen waypoint or route. Windows
 * are built on first use by PreferencesWindow() and Window1(), and each test ends by destroying
 * them, so the next call builds a fresh window from the globals.
 */
#include "shell/preferences_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <filesystem>

#include "documents/preference_defaults.h"
#include "documents/preference_state.h"
#include "documents/record_menus.h"
#include "records/field_readers.h"
#include "records/record_fields.h"
#include "shell/app_commands.h"
#include "shell/menu_bar.h"
#include "shell/shell_state.h"
#include "shell/window1.h"
#include "support/preference_folder.h"
#include "support/record_fixture.h"
#include "support/scripted_presenter.h"
#include "support/program_state.h"

namespace vesk::test {
namespace {

class PreferencesWindowTest : public ::testing::Test {
 protected:
  // State is reset first and defaults applied second, so the overrides below are what the window
  // opens with; "Minutes" and "Statute" sit at indices 1 and 2 of their menus.
  void SetUp() override {
    ResetProgramState();
    Set_Preference_Defaults();
    PreferencePositionFormat = "Minutes";
    PreferencePlusMinus = true;
    PreferenceUnits = "Statute";
    // The trailing slash is kept in the preference, while the label shows the folder without it.
    PreferenceDocumentFolder = "/home/ann/";
    PreferenceWaitTime = 30;
    RecentFileArray.clear();
  }
  void TearDown() override {
    DestroyPreferencesWindow();
    DestroyWindow1();
  }

  // The file exists only if a close wrote it to the fixture's preference folder.
  bool PreferenceFileWritten() const {
    return std::filesystem::exists(folder.File("com.quarlit.Vesk.plist"));
  }

  PreferenceFolder folder;
  ScriptedPresenter presenter;
};

// With nothing touched, the change flag stays false and close writes no file.
TEST_F(PreferencesWindowTest, OpensWithTheSettingsAndWritesNothingUnchanged) {
  PreferencesWindowClass& window = PreferencesWindow();
  EXPECT_EQ(window.PopupMenu1->currentIndex(), 1);
  EXPECT_TRUE(window.CheckBox1->isChecked());
  EXPECT_EQ(window.PopupMenu2->currentIndex(), 2);
  EXPECT_EQ(window.Label3->text().toStdString(), "/home/ann");
  EXPECT_EQ(window.Slider1->value(), 30);
  EXPECT_EQ(window.Label5->text().toStdString(), "30");
  EXPECT_FALSE(PreferenceChangeFlag);
  window.close();
  EXPECT_FALSE(PreferenceFileWritten());
}

// Label7 acts as "+": 30 becomes 31 in the slider, the preference and Label5, and marks a change.
TEST_F(PreferencesWindowTest, PlusAndMinusStepOneTickWithinTheRange) {
  PreferencesWindowClass& window = PreferencesWindow();
  QTest::mouseClick(window.Label7, Qt::LeftButton);
  EXPECT_EQ(window.Slider1->value(), 31);
  EXPECT_EQ(PreferenceWaitTime, 31);
  EXPECT_EQ(window.Label5->text().toStdString(), "31");
  EXPECT_TRUE(PreferenceChangeFlag);
  DestroyPreferencesWindow();

  // Member pointers pick the label per bound: "-" (Label6) at 0 and "+" (Label7) at 300 must leave
  // the value as it is and set no change.
  const std::pair<int32_t, PressLabel* PreferencesWindowClass::*> bounds[] = {{0, &PreferencesWindowClass::Label6},
                                                                         {300, &PreferencesWindowClass::Label7}};
  for (auto [value, label] : bounds) {
    PreferenceWaitTime = value;
    // A new window for each bound, since it reads PreferenceWaitTime when built.
    PreferencesWindowClass& w = PreferencesWindow();
    QTest::mouseClick(w.*label, Qt::LeftButton);
    EXPECT_EQ(PreferenceWaitTime, value);
    EXPECT_FALSE(PreferenceChangeFlag) << value;
    DestroyPreferencesWindow();
  }
}

// The slider's keys step as "-" and "+" do, and ten ticks by the page,
// within 0 to 300.
TEST_F(PreferencesWindowTest, TheSlidersKeysStepOneAndTenTicks) {
  // Arrows step 1 and pages step 10; 295 plus a page stops at 300, and Left at 0 stays 0.
  const struct {
    int32_t From;
    Qt::Key Key;
    int32_t To;
  } cases[] = {{30, Qt::Key_Right, 31}, {30, Qt::Key_Left, 29},     {30, Qt::Key_PageUp, 40},
               {30, Qt::Key_PageDown, 20}, {295, Qt::Key_PageUp, 300}, {0, Qt::Key_Left, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " key " << c.Key);
    PreferenceWaitTime = c.From;
    PreferencesWindowClass& window = PreferencesWindow();
    QTest::keyClick(window.Slider1, c.Key);
    EXPECT_EQ(window.Slider1->value(), c.To);
    EXPECT_EQ(PreferenceWaitTime, c.To);
    EXPECT_EQ(window.Label5->text().toStdString(), std::to_string(c.To));
    DestroyPreferencesWindow();
  }
}

// Each setter takes effect before close: index 2 is "Seconds" and index 1 is "Nautical"; the
// change flag then makes close write the file.
TEST_F(PreferencesWindowTest, ChangesTakeEffectAtOnceAndCloseWritesTheFile) {
  PreferencesWindowClass& window = PreferencesWindow();
  window.PopupMenu1->setCurrentIndex(2);
  EXPECT_EQ(PreferencePositionFormat, "Seconds");
  window.CheckBox1->click();
  EXPECT_FALSE(PreferencePlusMinus);
  window.PopupMenu2->setCurrentIndex(1);
  EXPECT_EQ(PreferenceUnits, "Nautical");
  window.Slider1->setValue(120);
  EXPECT_EQ(PreferenceWaitTime, 120);
  EXPECT_EQ(window.Label5->text().toStdString(), "120");
  window.close();
  EXPECT_TRUE(PreferenceFileWritten());
}

// Escape and Ctrl+W close the window as its close box does: a changed
// window writes the preference file.
TEST_F(PreferencesWindowTest, EscapeAndCtrlWCloseTheWindow) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                            {Qt::Key_W, Qt::ControlModifier}};
  // The file is removed before each key so the write is seen for that key alone.
  for (const auto& [key, modifiers] : keys) {
    SCOPED_TRACE(key);
    std::filesystem::remove(folder.File("com.quarlit.Vesk.plist"));
    // QPointer because the key may delete the window, which is why either a null pointer or a
    // hidden window counts as closed.
    QPointer<PreferencesWindowClass> window = &PreferencesWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A click on "+" makes a change, without which close would write nothing.
    QTest::mouseClick(window->Label7, Qt::LeftButton);
    window->PopupMenu1->setFocus();
    QTest::keyClick(window->PopupMenu1, key, modifiers);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_TRUE(PreferenceFileWritten());
    DestroyPreferencesWindow();
  }
}

TEST_F(PreferencesWindowTest, FolderChooser) {
  PreferencesWindowClass& window = PreferencesWindow();
  // The presenter has no path queued, so the chooser returns nothing and neither the folder nor
  // the flag moves.
  window.BevelButton1->click();  // cancelled
  EXPECT_EQ(PreferenceDocumentFolder, "/home/ann/");
  EXPECT_FALSE(PreferenceChangeFlag);
  presenter.Paths.push_back("/data/GPS");
  window.BevelButton1->click();
  // The chosen folder is stored with a slash added and shown without one.
  EXPECT_EQ(PreferenceDocumentFolder, "/data/GPS/");
  EXPECT_EQ(window.Label3->text().toStdString(), "/data/GPS");
  EXPECT_TRUE(PreferenceChangeFlag);
}

// The window opens at the stored position, and a move updates it; moving to x = -30 stores left 0,
// so a negative left is kept at 0.
TEST_F(PreferencesWindowTest, OpensWhereItWasMovedAndDisablesOpenRecentInFront) {
  PreferencesWindowLeft = 40;
  PreferencesWindowTop = 90;
  App_FilePreferences_Action();
  PreferencesWindowClass& window = PreferencesWindow();
  EXPECT_EQ(window.geometry().topLeft(), QPoint(40, 90));
  window.setGeometry(-30, 120, window.width(), window.height());
  EXPECT_EQ(PreferencesWindowLeft, 0);
  EXPECT_EQ(PreferencesWindowTop, 120);

  RecentFileArray = {"/a/b.Vesk"};
  FileOpenRecent().setEnabled(true);
  // Open Recent is disabled while this window is in front, even with a recent file listed.
  window.Event_EnableMenuItems();
  EXPECT_FALSE(FileOpenRecent().isEnabled());
}

// One D108 waypoint named "SEA", and one A200 route "R1" made of a header row followed by that
// waypoint twice, displayed in the main window's menus.
class PreferencesStatusLineTest : public RecordTest {
 protected:
  void SetUp() override {
    ResetProgramState();
    RecordTest::SetUp();
    Set_Preference_Defaults();
    PreferencePositionFormat = "Degrees";
    PreferenceUnits = "Metric";
    SelectWaypointType("D108");
    SelectRouteType("D202");
    std::string record = Put_Waypoint_Name(TemplateTable->Value("D108"), "SEA");
    // 47.60621 N 122.33207 W in semicircles, little-endian.
    PutFieldBytes(record, Wpt_Type_Position, Bytes("30 72 DA 21 54 20 02 A9"));
    WaypointArray = {record};
    WaypointCount = 1;
    RouteArrayTransferProtocol = "A200";
    RouteArray.AppendRow(Nul("R1"), "");
    // The same point twice gives a route length of zero, hence "0.00 nm" below.
    RouteArray.AppendRow("", record);
    RouteArray.AppendRow("", record);
    RouteCount = 1;
    Display_Waypoints();
    Display_Routes();
    Window1().PopupMenu2->setCurrentIndex(0);
    Window1().PopupMenu3->setCurrentIndex(0);
    // "before" marks the line so a test can tell whether a change rewrote it.
    Window1().Label5->setText("before");
  }
  void TearDown() override {
    DestroyPreferencesWindow();
    DestroyWindow1();
    RecordTest::TearDown();
  }
  std::string StatusLine() { return Window1().Label5->text().toStdString(); }

  PreferenceFolder folder;
};

// Minutes format: 0.60621° × 60 = 36.373' and 0.33207° × 60 = 19.924'; the check box then switches
// to signed form.
TEST_F(PreferencesStatusLineTest, PositionChangesShowWhileAWaypointIsChosen) {
  Window1().RadioButton1->setChecked(true);
  PreferencesWindow().PopupMenu1->setCurrentIndex(1);
  EXPECT_EQ(StatusLine(), "Position: 47\u00b036.373' N 122\u00b019.924' W");
  PreferencesWindow().CheckBox1->click();
  EXPECT_EQ(StatusLine(), "Position: +47\u00b036.373' -122\u00b019.924'");

  // With a route chosen, a position format change leaves the line alone.
  Window1().RadioButton2->setChecked(true);
  Window1().Label5->setText("before");
  PreferencesWindow().PopupMenu1->setCurrentIndex(0);
  EXPECT_EQ(StatusLine(), "before");
}

// Units redraw the route's total distance while a route is chosen, but not with RadioButton3
// chosen.
TEST_F(PreferencesStatusLineTest, UnitChangesShowWhileARouteIsChosen) {
  Window1().RadioButton2->setChecked(true);
  PreferencesWindow().PopupMenu2->setCurrentIndex(1);
  EXPECT_EQ(StatusLine(), "Total distance: 0.00 nm");
  Window1().RadioButton3->setChecked(true);
  Window1().Label5->setText("before");
  PreferencesWindow().PopupMenu2->setCurrentIndex(2);
  EXPECT_EQ(StatusLine(), "before");
}

}  // namespace
}  // namespace vesk::test
