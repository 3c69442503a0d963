// The main window's activation, moves, and closing with unsaved changes.
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "platform/label_color.h"
#include "records/module_state.h"
#include "shell_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

using test::ShellTest;

// Deactivate disables both picture buttons and greys Canvas2. Activate always enables Canvas2 but
// enables Canvas1 (Send) only when the chosen kind has records. With All chosen, a route in
// PopupMenu3 is enough. With Waypoint chosen, only PopupMenu2 counts.
TEST_F(ShellTest, InactiveWindowTakesNoPressAndActiveOneJudgesSendByTheChosenKind) {
  Window1Class& w = Window1();
  w.Event_Deactivate();
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_FALSE(w.Canvas2->isEnabled());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttondisabled());
  w.Event_Activate();
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_TRUE(w.Canvas2->isEnabled());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttonblueup());
  // All: waypoints or routes.
  w.PopupMenu3->addItem(QStringLiteral("LOOP"), 0);
  w.Event_Activate();
  EXPECT_TRUE(w.Canvas1->isEnabled());
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttongreenup());
  // Waypoint, with routes alone.
  w.RadioButton1->setChecked(true);
  w.Event_Activate();
  EXPECT_FALSE(w.Canvas1->isEnabled());
  w.PopupMenu2->addItem(QStringLiteral("HOME"), 0);
  w.Event_Activate();
  EXPECT_TRUE(w.Canvas1->isEnabled());
}

// Whoever sets the Send button, its face, enabled state and caption colour
// agree: green, enabled and black, or grey, disabled and dimmed.
TEST_F(ShellTest, SendButtonFaceEnabledStateAndCaptionColourAlwaysAgree) {
  // Makes sure the caption colour check below can tell the two states apart.
  ASSERT_NE(DisabledTextColor(), QColor(0, 0, 0));
  Window1Class& w = Window1();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool available;
  };
  // Each step acts on the window and gives whether Send must be available afterwards.
  const Step steps[] = {
      {"opened at the start", [&] { w.Event_Open(); }, false},
      {"the window active", [&] { w.Event_Activate(); }, false},
      {"a document's waypoint listed, all chosen by code",
       [&] {
         w.PopupMenu2->addItem(QStringLiteral("HOME"), 0);
         w.RadioButton3->setChecked(true);
       },
       true},
      {"the window inactive", [&] { w.Event_Deactivate(); }, false},
      {"the window active again", [&] { w.Event_Activate(); }, true},
      {"Route chosen by code, no routes", [&] { w.RadioButton2->setChecked(true); }, false},
      {"Waypoint clicked", [&] { QTest::mouseClick(w.RadioButton1, Qt::LeftButton); }, true},
      {"pressed", [&] { w.Canvas1_MouseDown(27, 27); }, true},
      {"a failed receive empties the menus, then the window is active",
       [&] {
         w.PopupMenu2->clear();
         w.Event_Activate();
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Both the up and down green faces count as available, since the press at 27,27 may leave the
    // down face.
    const Picture* face = w.Canvas1->Backdrop();
    const bool green = face == Buttongreenup() || face == Buttongreendown();
    EXPECT_EQ(green, step.available);
    EXPECT_EQ(face == Buttondisabled(), !step.available);
    EXPECT_EQ(w.Canvas1->isEnabled(), step.available);
    EXPECT_EQ(TextColor(*w.Label2), step.available ? QColor(0, 0, 0) : DisabledTextColor());
  }
}

TEST_F(ShellTest, MovesAndResizesAreKeptWithALeftEdgeOfAtLeastZero) {
  Window1Class& w = Window1();
  w.show();
  // Event_Moved stores a negative left edge as 0 but keeps the top as it is.
  w.SetLeft(-30);
  w.SetTop(-5);
  w.Event_Moved();
  EXPECT_EQ(PreferenceLeft, 0);
  EXPECT_EQ(PreferenceTop, -5);
  w.SetWidth(420);
  w.Event_Resized();
  EXPECT_EQ(PreferenceWidth, 420);
  // The height stays 312 while the width follows the resize.
  EXPECT_EQ(PreferenceHeight, 312);
}

TEST_F(ShellTest, ClosingWithUnsavedChangesAsksFirst) {
  test::ScriptedPresenter presenter;
  ChangeFlag = true;
  Window1().show();
  // Cancel on the save question keeps the window. Alternate (Don't Save) closes it. With no
  // changes, no question is asked at all.
  presenter.Answers = {DialogAnswer::Cancel};
  EXPECT_FALSE(Window1().close());
  EXPECT_TRUE(Window1Exists());
  EXPECT_EQ(presenter.Messages.size(), 1u);

  presenter.Answers = {DialogAnswer::Alternate};  // Don't Save
  EXPECT_TRUE(Window1().close());
  EXPECT_EQ(presenter.Messages.size(), 2u);

  ChangeFlag = false;
  EXPECT_TRUE(Window1().close());
  EXPECT_EQ(presenter.Messages.size(), 2u);
}

TEST_F(ShellTest, ThePortChosenByTheUserIsThePreferredPortAtOnce) {
  int32_t system = SerialPortCount();
  for (const char* name : {"one", "two", "three"}) AddTestSerialPort(name, std::string("/dev/pts/9") + name);
  // The first added port sits at index system, right after the system's own ports.
  PreferencePort = system;
  Window1Class& w = Window1();
  w.show();
  w.Event_Open();
  ASSERT_EQ(w.PopupMenu1->currentIndex(), system);
  w.PopupMenu1->setFocus();
  // Two Down keys move to index system+2, and PreferencePort follows at once, without waiting for
  // the window to close.
  QTest::keyClick(w.PopupMenu1, Qt::Key_Down);
  QTest::keyClick(w.PopupMenu1, Qt::Key_Down);
  EXPECT_EQ(PreferencePort, system + 2);
}

}  // namespace
}  // namespace vesk
