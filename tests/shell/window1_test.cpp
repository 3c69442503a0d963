/*
 * Checks the main window's controls against a table of expected rectangles, in central-widget
 * coordinates, and texts. It also checks captions, focus order and policies, and Tab stops among
 * the record-kind radio buttons. Further tests cover the serial line's defaults, the width limits
 * and which controls stretch, and the menu bar shared with the application. The rest check the
 * menu handlers the window adds, the port menu filled on open, and Send's availability on open.
 * Most tests use the ShellTest fixture's Window1 and destroy it with DestroyWindow1 when they need
 * a fresh one.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <vector>

#include "platform/canvas.h"
#include "platform/label_color.h"
#include "shell/app.h"
#include "shell/shell_state.h"
#include "shell/start_order.h"
#include "shell_fixture.h"

namespace vesk {
namespace {

using test::ShellTest;

// One expected control, with its rectangle and text at start.
struct ControlRow {
  QWidget* Control;
  QRect Rect;  // in window coordinates
  QString Text;
};

// Maps the control's origin into the central widget, so rectangles ignore the frame and menu bar.
// For example, Label5 inside GroupBox1 at 20,256 maps to 28,264.
QRect windowRect(const QWidget* control) {
  const QWidget* content = Window1().centralWidget();
  return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
}

QString textOf(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QRadioButton*>(control)) return button->text();
  // Controls without a caption give an empty string, which table rows with QString() expect.
  return QString();
}

// Built on each call so that the pointers belong to the current Window1, which tests may destroy
// and recreate.
std::vector<ControlRow> controlTable() {
  Window1Class& w = Window1();
  return {
      {w.GroupBox1, QRect(20, 256, 340, 36), QString()},
      {w.Label5, QRect(28, 264, 324, 20), QString()},
      {w.Label1, QRect(48, 14, 65, 20), QStringLiteral("GPS Port")},
      {w.PopupMenu1, QRect(125, 14, 235, 20), QString()},
      {w.RadioButton1, QRect(20, 47, 100, 20), QStringLiteral("Waypoint")},
      {w.PopupMenu2, QRect(125, 47, 235, 20), QString()},
      {w.RadioButton2, QRect(20, 80, 100, 20), QStringLiteral("Route")},
      {w.PopupMenu3, QRect(125, 80, 235, 20), QString()},
      {w.RadioButton3, QRect(20, 112, 285, 20), QStringLiteral("All waypoints && routes")},
      {w.Canvas1, QRect(178, 144, 54, 54), QString()},
      {w.Label2, QRect(170, 200, 70, 20), QStringLiteral("Send to GPS")},
      {w.Canvas2, QRect(283, 144, 54, 54), QString()},
      {w.Label3, QRect(260, 200, 100, 20), QStringLiteral("Receive from GPS")},
      {w.Label4, QRect(39, 223, 80, 20), QString()},
      {w.ProgressBar1, QRect(124, 225, 235, 20), QString()},
  };
}

TEST_F(ShellTest, EveryControlExistsWithItsRectangleTextAndStartState) {
  Window1Class& w = Window1();
  w.show();
  for (const ControlRow& row : controlTable()) {
    SCOPED_TRACE(row.Control->objectName().toStdString());
    EXPECT_EQ(windowRect(row.Control), row.Rect);
    EXPECT_EQ(textOf(row.Control), row.Text);
    EXPECT_TRUE(row.Control->isEnabled());
    // Every control is visible at start except the progress bar.
    EXPECT_EQ(row.Control->isVisible(), row.Control != w.ProgressBar1);
  }
  EXPECT_EQ(w.Label5->parentWidget(), w.GroupBox1);
  EXPECT_TRUE(w.GroupBox1->title().isEmpty());
  EXPECT_FALSE(w.RadioButton1->isChecked());
  EXPECT_FALSE(w.RadioButton2->isChecked());
  EXPECT_TRUE(w.RadioButton3->isChecked());
  for (QComboBox* menu : {w.PopupMenu1, w.PopupMenu2, w.PopupMenu3}) {
    EXPECT_EQ(menu->count(), 0);
    EXPECT_EQ(menu->font().pixelSize(), 12);
  }
  EXPECT_EQ(w.Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(w.Label4->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(w.Label5->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(w.Label2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(w.ProgressBar1->value(), 0);
  EXPECT_EQ(w.ProgressBar1->maximum(), 100);
  EXPECT_EQ(TextColor(*w.Label2), QColor(0, 0, 0));
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttongreenup());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttonblueup());
  EXPECT_NE(w.Canvas1->Backdrop(), nullptr);
  EXPECT_TRUE(w.windowTitle().isEmpty());
  EXPECT_EQ(w.Width(), 380);
  EXPECT_EQ(w.Height(), 312);
}

TEST_F(ShellTest, CaptionsFitTheirRectanglesAtTwelvePointsOrLess) {
  Window1Class& w = Window1();
  for (QLabel* caption : {w.Label1, w.Label2, w.Label3}) {
    SCOPED_TRACE(caption->text().toStdString());
    EXPECT_LE(caption->font().pixelSize(), 12);
    // The caption's width at its font must not exceed its label, so no text is clipped.
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
  }
}

TEST_F(ShellTest, SerialLineStartsWithoutPortAt9600N81WithoutHandshake) {
  Serial& serial = Window1().Serial1;
  EXPECT_TRUE(serial.Port().SystemLocation.empty());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(serial.Baud, 9600);
  EXPECT_EQ(serial.Bits, 8);
  EXPECT_EQ(serial.Stop, 1);
  EXPECT_FALSE(serial.XON || serial.CTS || serial.DTR);
  EXPECT_TRUE(static_cast<bool>(serial.DataAvailable));
}

// The picture buttons come right after the port menu.
TEST_F(ShellTest, KeyboardFocusVisitsTheMenusButtonsAndRadioButtonsInOrder) {
  Window1Class& w = Window1();
  // The expected focus chain, with the picture buttons right after the port menu.
  std::vector<QWidget*> order{w.PopupMenu1, w.Canvas1,      w.Canvas2,    w.RadioButton1, w.PopupMenu2,
                              w.RadioButton2, w.PopupMenu3, w.RadioButton3};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]);
  // Tab reaches every stop, of the record kinds the chosen one only; a click
  // gives the focus to all but the picture buttons.
  for (QWidget* stop : order) {
    const bool pictureButton = stop == w.Canvas1 || stop == w.Canvas2;
    const bool kindNotChosen = stop == w.RadioButton1 || stop == w.RadioButton2;
    // RadioButton3 is chosen at start, so it is the only record kind with Tab focus.
    EXPECT_EQ(bool(stop->focusPolicy() & Qt::TabFocus), !kindNotChosen) << stop->objectName().toStdString();
    EXPECT_EQ(bool(stop->focusPolicy() & Qt::ClickFocus), !pictureButton) << stop->objectName().toStdString();
  }
  for (QWidget* quiet : std::initializer_list<QWidget*>{w.Label1, w.Label2, w.Label3, w.Label4, w.Label5,
                                                        w.GroupBox1, w.ProgressBar1})
    EXPECT_EQ(quiet->focusPolicy(), Qt::NoFocus) << quiet->objectName().toStdString();
}

// Tab and Shift+Tab stop at the chosen record kind and pass over the others,
// so that Space there cannot change the kind; the arrow keys change it, and
// Tab's stop follows.
TEST_F(ShellTest, TabStopsAtTheChosenRecordKindOnly) {
  Window1Class& w = Window1();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const std::vector<QWidget*> kinds{w.RadioButton1, w.RadioButton2, w.RadioButton3};
  // The record kinds that one round of the focus chain stops at.
  auto kindStops = [&](Qt::KeyboardModifiers keys) {
    std::vector<std::string> stops;
    w.PopupMenu1->setFocus();
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, keys);
      QWidget* focused = QApplication::focusWidget();
      if (focused == w.PopupMenu1) break;
      if (std::find(kinds.begin(), kinds.end(), focused) != kinds.end())
        stops.push_back(focused->objectName().toStdString());
    }
    return stops;
  };
  for (QRadioButton* chosen : {w.RadioButton3, w.RadioButton1, w.RadioButton2}) {
    SCOPED_TRACE(chosen->objectName().toStdString());
    chosen->setChecked(true);
    for (Qt::KeyboardModifiers keys : {Qt::NoModifier, Qt::ShiftModifier})
      EXPECT_EQ(kindStops(keys), std::vector<std::string>{chosen->objectName().toStdString()});
    // Tab into the kinds, then Space: the kind stays.
    w.PopupMenu1->setFocus();
    // Tabs until some record kind has the focus, then presses Space there.
    for (int i = 0; i < 12 && std::find(kinds.begin(), kinds.end(), QApplication::focusWidget()) == kinds.end(); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(chosen->isChecked());
  }
  // Route is chosen and has the focus: Down chooses All, and Tab stops there.
  QTest::keyClick(w.RadioButton2, Qt::Key_Down);
  EXPECT_TRUE(w.RadioButton3->isChecked());
  EXPECT_EQ(kindStops(Qt::NoModifier), std::vector<std::string>{"RadioButton3"});
}

TEST_F(ShellTest, WideningMovesOnlyTheControlsTiedToBothEdges) {
  Window1Class& w = Window1();
  w.show();
  std::vector<ControlRow> before = controlTable();
  // 475 is 95 more than the starting 380. The height asked for is ignored and stays 312.
  w.SetWidth(475);
  w.SetHeight(400);
  EXPECT_EQ(w.Width(), 475);
  EXPECT_EQ(w.Height(), 312);
  for (const ControlRow& row : before) {
    SCOPED_TRACE(row.Control->objectName().toStdString());
    bool tied = row.Control == w.GroupBox1 || row.Control == w.Label5 || row.Control == w.PopupMenu1 ||
                row.Control == w.PopupMenu2 || row.Control == w.PopupMenu3 || row.Control == w.ProgressBar1;
    // Stretching controls grow by 95 at the right edge; all others keep their rectangles.
    EXPECT_EQ(windowRect(row.Control), row.Rect.adjusted(0, 0, tied ? 95 : 0, 0));
  }
  w.SetWidth(600);
  // The width is held between 380 and 475: 600 gives 475 and 200 gives 380.
  EXPECT_EQ(w.Width(), 475);
  w.SetWidth(200);
  EXPECT_EQ(w.Width(), 380);
  EXPECT_EQ(windowRect(w.PopupMenu2).width(), 235);
}

TEST_F(ShellTest, ApplicationAndMainWindowShareOneMenuBar) {
  Window1Class& w = Window1();
  ASSERT_NE(App().MenuBar, nullptr);
  EXPECT_EQ(w.menuWidget(), App().MenuBar);
  // A change made through FileExport() is seen through the window's menu widget, so both refer to
  // the same items.
  FileExport().setEnabled(false);
  EXPECT_FALSE(qobject_cast<QMenuBar*>(w.menuWidget())->findChild<MenuItem*>("FileExport")->isEnabled());
  FileExport().setEnabled(true);
  EXPECT_TRUE(FindMenuItem("FileExport")->isEnabled());

  // The bar outlives the window and serves the next one.
  MenuBar1Class* bar = &MenuBar1();
  DestroyWindow1();
  ASSERT_TRUE(MenuBar1Exists());
  EXPECT_EQ(&MenuBar1(), bar);
  EXPECT_NE(FindMenuItem("FileOpen"), nullptr);
  EXPECT_EQ(Window1().menuWidget(), bar);
}

TEST_F(ShellTest, WindowBindsItsTwoMenuHandlersAfterTheApplicationsAndDropsThemWhenDestroyed) {
  DestroyWindow1();
  // All handlers are cleared first so that only those added by _Startup are listed.
  for (const std::string& name : MenuBar1().MenuHandlerNames()) MenuBar1().RemoveMenuHandler(name);
  _Startup();
  // The application's eight handlers come first, then the window's FileSaveAs and FileExport.
  // Destroying the window removes just those two.
  EXPECT_EQ(MenuBar1().MenuHandlerNames(),
            (std::vector<std::string>{"FileOpen", "FileAbout", "FilePreferences", "OpenRecentFileName",
                                      "HelpUserManual", "OpenRecentClearMenu", "HelpCheckforUpdate",
                                      "GPSSystemInformation", "FileSaveAs", "FileExport"}));
  DestroyWindow1();
  EXPECT_EQ(MenuBar1().MenuHandlerNames().size(), 8u);
}

TEST_F(ShellTest, OpeningListsThePortsAndChoosesThePreferredOne) {
  int32_t system = SerialPortCount();
  AddTestSerialPort("Garmin USB", "/dev/pts/90");
  AddTestSerialPort("Keyspan", "/dev/pts/91");
  struct Case {
    int32_t Preferred;
    int Chosen;
  };
  // Each case pairs a preferred index with the expected choice. A valid index is chosen. system+2
  // is past the last of system+2 entries, and -1 is negative, so both choose nothing.
  // PreferencePort is left as it was in every case.
  for (Case c : {Case{system + 1, system + 1}, Case{system + 2, -1}, Case{-1, -1}, Case{system, system}}) {
    SCOPED_TRACE(c.Preferred);
    DestroyWindow1();
    PreferencePort = c.Preferred;
    Window1Class& w = Window1();
    w.Event_Open();
    EXPECT_EQ(PortCount, system + 2);
    ASSERT_EQ(w.PopupMenu1->count(), system + 2);
    EXPECT_EQ(w.PopupMenu1->itemText(system), QStringLiteral("Garmin USB"));
    EXPECT_EQ(w.PopupMenu1->itemText(system + 1), QStringLiteral("Keyspan"));
    EXPECT_EQ(w.PopupMenu1->currentIndex(), c.Chosen);
    EXPECT_EQ(PreferencePort, c.Preferred);
  }
}

TEST_F(ShellTest, OpeningMakesSendUnavailableOnlyWhileThereAreNoWaypoints) {
  Window1Class& w = Window1();
  w.Event_Open();
  // With no waypoints, Send is disabled, shows the grey face and has a dimmed caption, while
  // Receive stays enabled.
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttondisabled());
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_EQ(TextColor(*w.Label2), DisabledTextColor());
  EXPECT_TRUE(w.Canvas2->isEnabled());

  DestroyWindow1();
  // A fresh window that lists one waypoint before Event_Open gets an available Send.
  Window1().PopupMenu2->addItem(QStringLiteral("HOME"), 0);
  Window1().Event_Open();
  EXPECT_EQ(Window1().Canvas1->Backdrop(), Buttongreenup());
  EXPECT_TRUE(Window1().Canvas1->isEnabled());
  EXPECT_EQ(TextColor(*Window1().Label2), QColor(0, 0, 0));
}

}  // namespace
}  // namespace vesk
