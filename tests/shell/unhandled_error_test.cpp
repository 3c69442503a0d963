/*
 * Errors that escape guarded code are turned into a single message dialog, which the scripted
 * presenter records in Messages. The first test checks the wording for each kind of thrown error.
 * The second checks that a menu handler that throws once does not stop later choices of the same
 * item. The third checks that an error on a worker thread is shown only when the program's own
 * thread processes events. The fixture resets program state and sets CR and LF because the message
 * text is joined with them.
 */
#include "shell/unhandled_error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <new>
#include <stdexcept>

#include "platform/exceptions.h"
#include "records/module_state.h"
#include "shell/menu_bar.h"
#include "support/program_state.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

class UnhandledErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    CR = "\r";
    LF = "\n";
  }
  // Empties the line ends again so later tests start without them.
  void TearDown() override { CR = LF = ""; }
  test::ScriptedPresenter presenter;
};

TEST_F(UnhandledErrorTest, MessageNamesTheErrorsClass) {
  struct DerivedKey : KeyNotFoundException {
    using KeyNotFoundException::KeyNotFoundException;
  };
  struct Case {
    std::function<void()> raise;
    std::string message;
  };
  const std::string head = "An internal error has occurred in Vesk.\r\nException: ";
  // Each case pairs a throw with the exact text expected. A class derived from
  // KeyNotFoundException still reads "Key not found". For std::bad_alloc the detail comes from its
  // what(). A thrown int gives "Undefined" with number 0 and no detail.
  const Case cases[] = {
      {[] { throw NilObjectException(""); }, head + "Nil object\rError number: 0\r"},
      {[] { throw DerivedKey("no such key", 7); }, head + "Key not found\rError number: 7\rno such key"},
      {[] { throw OutOfBoundsException("index 9", -1); }, head + "Out of bounds\rError number: -1\rindex 9"},
      {[] { throw std::bad_alloc(); }, head + "Out of memory\rError number: 0\rstd::bad_alloc"},
      {[] { throw RuntimeException("disk full", 5); }, head + "Undefined\rError number: 5\rdisk full"},
      {[] { throw 42; }, head + "Undefined\rError number: 0\r"},
  };
  for (const Case& c : cases) {
    presenter.Messages.clear();
    // Run_Guarded returns false when the call throws, and it shows one message.
    EXPECT_FALSE(Run_Guarded(c.raise));
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].Message, c.message);
  }
}

TEST_F(UnhandledErrorTest, MenuCommandThatFailsLeavesTheMenusWorking) {
  int runs = 0;
  MenuBar1().AddMenuHandler("FileOpen", [&](int32_t) -> bool {
    if (++runs == 1) throw NilObjectException("first");
    return true;
  });
  // The first choice throws, yet Choose still returns true with one message shown. The second
  // choice runs the handler again and adds no message.
  EXPECT_TRUE(MenuBar1().Choose(FileOpen()));
  EXPECT_EQ(presenter.Messages.size(), 1u);
  EXPECT_TRUE(MenuBar1().Choose(FileOpen()));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(presenter.Messages.size(), 1u);
  // Removed so that the handler, which captures the local runs, cannot be called after the test
  // ends.
  MenuBar1().RemoveMenuHandler("FileOpen");
}

// An error in a handler on another thread (the session socket's) ends on
// that thread; the program's thread shows the message, never that thread.
TEST_F(UnhandledErrorTest, AnErrorOnAnotherThreadIsShownByTheProgramsThread) {
  struct Failing : QObject {
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      // Quitting before the throw lets the thread's event loop end, so the wait below returns.
      thread()->quit();
      throw std::bad_alloc();
    }
  };
  QThread other;
  Failing failing;
  failing.moveToThread(&other);
  other.start();
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  ASSERT_TRUE(other.wait(QDeadlineTimer(QDeadlineTimer::Forever)));
  // Right after the thread ends nothing has been shown yet. The message appears only once this
  // thread runs its events, tried up to five times.
  EXPECT_TRUE(presenter.Messages.empty());
  for (int i = 0; i < 5 && presenter.Messages.empty(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(
      presenter.Messages[0].Message,
      "An internal error has occurred in Vesk.\r\nException: Out of memory\rError number: 0\rstd::bad_alloc");
}

}  // namespace
}  // namespace vesk
