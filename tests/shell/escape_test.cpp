// Escape in the main window, typed as a user types it (through the window
// system's queue): it puts the standing text back on the status line wherever
// the keyboard focus is, and still only closes an open menu, list or window.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "device/packet_layer.h"
#include "platform/canvas.h"
#include "shell/about_window.h"
#include "shell/app.h"
#include "shell_fixture.h"
#include "sim/simulated_receiver.h"
#include "support/plugged_receiver.h"
#include "support/queued_input.h"
#include "support/record_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

// The description that GPS > Information puts on the status line.
constexpr char kDescription[] = "Simulated GPS Receiver";

class EscapeTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    test::UseTestReplyWaits();
    test::StartEmptyDocument();
    App().AddMenuHandlers();
    sim::ReceiverConfig cfg;
    cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
    cfg.waypoints = sim::MakeWaypoints(2, "D108");
    cfg.routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
    gps.Plug(std::move(cfg));
    Window1Class& w = Window1();
    w.show();
    w.Event_Open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The document received.
    QTest::mouseClick(w.Canvas2, Qt::LeftButton);
    ASSERT_TRUE(presenter.Messages.empty());
    standing = StatusText;
    ASSERT_EQ(standing, "2 waypoints and 1 route");
    ASSERT_EQ(Status(), standing);
  }

  void TearDown() override {
    DestroyAboutWindow();
    gps.Stop();
    ResetPacketLayer();
    ShellTest::TearDown();
  }

  std::string Status() const { return Window1().Label5->text().toStdString(); }
  static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  // Every wait is for a state; the bound is only a safety net.
  static bool WaitFor(const std::function<bool()>& state) { return QTest::qWaitFor(state, 60000); }
  // The keys queued so far, and what they post, handled.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  static void Type(int key, const char* text) {
    test::QueueKey(Window1(), key, text);
    Settle();
  }

  // Alt+E, Escape, Alt+G, Enter: GPS > Information from the keyboard after
  // a menu was opened and closed; the receiver's description on the status
  // line.
  void InformationFromTheKeyboard() {
    Window1Class& w = Window1();
    w.Label5->setText(QString::fromStdString(standing));
    test::QueueChord(w, Qt::AltModifier, Qt::Key_E, "e");
    ASSERT_TRUE(WaitFor([] { return OpenMenu() && OpenMenu()->title() == QStringLiteral("&Edit"); }));
    test::QueueKey(w, Qt::Key_Escape, "\x1b");
    ASSERT_TRUE(WaitFor([] { return !OpenMenu(); }));
    test::QueueChord(w, Qt::AltModifier, Qt::Key_G, "g");
    ASSERT_TRUE(WaitFor([] { return OpenMenu() && OpenMenu()->title() == QStringLiteral("&GPS"); }));
    test::QueueKey(w, Qt::Key_Return, "\r");
    ASSERT_TRUE(WaitFor([&] { return Status() == kDescription; })) << Status();
    ASSERT_FALSE(OpenMenu());
  }

  test::ScriptedPresenter presenter;
  test::PluggedReceiver gps;
  std::string standing;
};

TEST_F(EscapeTest, EscapeBringsTheStandingTextBackWhereverTheFocusIs) {
  Window1Class& w = Window1();
  struct Case {
    const char* then;
    std::function<void()> act;
    std::string passing;  // on the status line before Escape
  };
  const Case cases[] = {
      {"nothing more", [] {}, kDescription},
      {"a click on Send", [&] { test::QueueClick(*w.Canvas1); },
       "2 waypoints and 1 route were sent to the GPS"},
      {"Tab to the record choice",
       [&] {
         for (int i = 0; i < 12 && QApplication::focusWidget() != w.RadioButton3; ++i)
           Type(Qt::Key_Tab, "\t");
         ASSERT_EQ(QApplication::focusWidget(), w.RadioButton3);
       },
       kDescription},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    InformationFromTheKeyboard();
    c.act();
    ASSERT_TRUE(WaitFor([&] { return Status() == c.passing; })) << Status();
    test::QueueKey(w, Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(WaitFor([&] { return Status() == standing; })) << Status();
    EXPECT_EQ(StatusText, standing);
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

// The Escape that closes a menu, leaves the lit menu bar, closes a list or
// closes another window does that alone; the next one, in the main window,
// brings the standing text back.
TEST_F(EscapeTest, EscapeClosingAMenuOrAListDoesNothingMore) {
  Window1Class& w = Window1();
  const QString passing = QStringLiteral("passing");

  w.Label5->setText(passing);
  test::QueueChord(w, Qt::AltModifier, Qt::Key_G, "g");
  ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }));
  Type(Qt::Key_Escape, "\x1b");
  ASSERT_TRUE(WaitFor([] { return !OpenMenu(); }));
  ASSERT_TRUE(MenuBar1().activeAction()) << "the menu's title stays lit";
  EXPECT_EQ(w.Label5->text(), passing) << "the Escape that closed the menu";
  Type(Qt::Key_Escape, "\x1b");
  ASSERT_TRUE(WaitFor([] { return !MenuBar1().activeAction(); }));
  EXPECT_EQ(w.Label5->text(), passing) << "the Escape that left the menu bar";
  test::QueueKey(w, Qt::Key_Escape, "\x1b");
  EXPECT_TRUE(WaitFor([&] { return Status() == standing; })) << Status();

  w.Label5->setText(passing);
  w.PopupMenu2->setFocus();
  test::QueueChord(w, Qt::AltModifier, Qt::Key_Down, "");
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  Type(Qt::Key_Escape, "\x1b");
  ASSERT_TRUE(WaitFor([] { return !QApplication::activePopupWidget(); }));
  EXPECT_EQ(w.Label5->text(), passing) << "the Escape that closed the list";
  test::QueueKey(w, Qt::Key_Escape, "\x1b");
  EXPECT_TRUE(WaitFor([&] { return Status() == standing; })) << Status();

  w.Label5->setText(passing);
  QPointer<AboutWindowClass> about = &AboutWindow();
  about->show();
  about->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(about));
  test::QueueKey(*about, Qt::Key_Escape, "\x1b");
  ASSERT_TRUE(WaitFor([&] { return about.isNull() || !about->isVisible(); }));
  EXPECT_EQ(w.Label5->text(), passing) << "the Escape that closed the about window";
}

}  // namespace
}  // namespace vesk
