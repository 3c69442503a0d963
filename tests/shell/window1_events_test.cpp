// The main window's activation, moves, and closing with unsaved changes.
#include <QCloseEvent>
#include <QComboBox>
#include <QTest>

#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "records/module_state.h"
#include "shell_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

using test::ShellTest;

TEST_F(ShellTest, InactiveWindowTakesNoPressAndActiveOneJudgesSendByWaypoints) {
  Window1Class& w = Window1();
  w.Event_Deactivate();
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_FALSE(w.Canvas2->isEnabled());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttondisabled());
  w.Event_Activate();
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_TRUE(w.Canvas2->isEnabled());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttonblueup());
  w.PopupMenu2->addItem(QStringLiteral("HOME"), 0);
  w.Event_Activate();
  EXPECT_TRUE(w.Canvas1->isEnabled());
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttongreenup());
}

TEST_F(ShellTest, MovesAndResizesAreKeptWithALeftEdgeOfAtLeastZero) {
  Window1Class& w = Window1();
  w.show();
  w.SetLeft(-30);
  w.SetTop(-5);
  w.Event_Moved();
  EXPECT_EQ(PreferenceLeft, 0);
  EXPECT_EQ(PreferenceTop, -5);
  w.SetWidth(420);
  w.Event_Resized();
  EXPECT_EQ(PreferenceWidth, 420);
  EXPECT_EQ(PreferenceHeight, 312);
}

TEST_F(ShellTest, ClosingWithUnsavedChangesAsksFirst) {
  test::ScriptedPresenter presenter;
  ChangeFlag = true;
  Window1().show();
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
  PreferencePort = system;
  Window1Class& w = Window1();
  w.show();
  w.Event_Open();
  ASSERT_EQ(w.PopupMenu1->currentIndex(), system);
  w.PopupMenu1->setFocus();
  QTest::keyClick(w.PopupMenu1, Qt::Key_Down);
  QTest::keyClick(w.PopupMenu1, Qt::Key_Down);
  EXPECT_EQ(PreferencePort, system + 2);
}

}  // namespace
}  // namespace vesk
