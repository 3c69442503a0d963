// The program's own waits: a click or a key aimed at a window meanwhile is
// dropped, not acted on afterwards; a request to close, quit or open waits
// for the end, however it is made.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/display_events.h"
#include "platform/ticks.h"
#include "support/queued_input.h"

namespace vesk {
namespace {

// A window with a button and a text field, counting what reaches it: two
// shortcuts, one of them a request held during waits (as Ctrl+Q is).
class Target : public QWidget {
 public:
  Target() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&Field);
    layout->addWidget(&Button);
    QObject::connect(&Button, &QPushButton::clicked, [this] { ++Clicks; });
    Quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    HoldDuringWaits(Quit);
    addAction(&Quit);
    addAction(&Copy);
    QObject::connect(&Quit, &QAction::triggered, [this] { ++Quits; });
    QObject::connect(&Copy, &QAction::triggered, [this] { ++Copies; });
    show();
    Field.setFocus();
    activateWindow();
    QApplication::processEvents();
  }
  QLineEdit Field;
  QPushButton Button{QStringLiteral("Go")};
  QAction Quit, Copy;
  int Clicks = 0, Quits = 0, Copies = 0, Closes = 0, Opens = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++Closes;
    event->ignore();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::FileOpen) ++Opens;
    return QWidget::event(event);
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(UserInputHold, InputDuringAWaitIsDroppedAndRequestsWaitForItsEnd) {
  const std::pair<const char*, std::function<void()>> waits[] = {
      {"a wait of the link", [] { DoDisplayEvents(); }},
      {"queued events run once", [] { DoEvents(); }},
      {"a hold around an event loop",
       [] {
         UserInputHold hold;
         Settle();
       }},
  };
  for (const auto& [what, wait] : waits) {
    SCOPED_TRACE(what);
    Target window;
    test::QueueKey(window.Field, Qt::Key_X, "x");
    test::QueueClick(window.Button);
    test::QueueKey(window.Field, Qt::Key_K, "\x0b", Qt::ControlModifier);
    test::QueueKey(window.Field, Qt::Key_Q, "\x11", Qt::ControlModifier);
    QCoreApplication::postEvent(&window, new QCloseEvent);
    QCoreApplication::postEvent(&window, new QFileOpenEvent(QStringLiteral("/tmp/Trip.Vesk")));
    wait();
    EXPECT_EQ(window.Closes + window.Quits + window.Opens, 0) << "the requests are held while the wait runs";
    Settle();
    EXPECT_EQ(window.Clicks, 0);
    EXPECT_EQ(window.Copies, 0);
    EXPECT_EQ(window.Field.text(), QString());
    EXPECT_EQ(window.Closes, 1);
    EXPECT_EQ(window.Quits, 1);
    EXPECT_EQ(window.Opens, 1);

    // Outside a wait, the same input acts.
    test::QueueKey(window.Field, Qt::Key_Y, "y");
    test::QueueClick(window.Button);
    test::QueueKey(window.Field, Qt::Key_K, "\x0b", Qt::ControlModifier);
    Settle();
    EXPECT_EQ(window.Clicks, 1);
    EXPECT_EQ(window.Copies, 1);
    EXPECT_EQ(window.Field.text(), QStringLiteral("y"));
  }
}

// A command whose wait ends in a message (a failed transfer) carries out the
// requests made meanwhile once the message is closed, not inside it.
TEST(UserInputHold, RequestsWaitForTheMessageThatEndsTheCommand) {
  Target window;
  test::QueueKey(window.Field, Qt::Key_Q, "\x11", Qt::ControlModifier);
  QCoreApplication::postEvent(&window, new QCloseEvent);
  DoDisplayEvents();
  QDialog message(&window);
  message.setModal(true);
  message.show();
  Settle();
  EXPECT_EQ(window.Quits + window.Closes, 0) << "not while the message is open";
  message.hide();
  Settle();
  EXPECT_EQ(window.Quits, 1);
  EXPECT_EQ(window.Closes, 1);
}

// Ctrl+Q pressed twice, the close box clicked twice and a file opened twice
// during a wait (nothing seemed to happen): the quit runs once and its
// question is not closed by the second press; the close and the opens come
// after the answer, once for each file.
TEST(UserInputHold, RepeatedRequestsRunOnceAndNotInsideTheQuestionOfTheFirst) {
  Target window;
  int quitsWhileAsking = 0, closesWhileAsking = 0, opensWhileAsking = 0;
  std::vector<int> answers;
  QObject::connect(&window.Quit, &QAction::triggered, [&] {
    // As the quit does: the other windows are closed first.
    for (QWidget* other : QApplication::topLevelWidgets())
      if (other != &window && other->isVisible()) other->close();
    QDialog question(&window);
    question.setModal(true);
    QMetaObject::invokeMethod(
        &question,
        [&] {
          Settle();
          quitsWhileAsking = window.Quits;
          closesWhileAsking = window.Closes;
          opensWhileAsking = window.Opens;
          question.accept();
        },
        Qt::QueuedConnection);
    answers.push_back(question.exec());
  });
  {
    UserInputHold wait;
    for (int press = 0; press < 2; ++press) {
      test::QueueKey(window.Field, Qt::Key_Q, "\x11", Qt::ControlModifier);
      Settle();  // so that the close and the open come after the key
      QCoreApplication::postEvent(&window, new QCloseEvent);
      QCoreApplication::postEvent(&window, new QFileOpenEvent(QStringLiteral("/tmp/Trip.Vesk")));
    }
    QCoreApplication::postEvent(&window, new QFileOpenEvent(QStringLiteral("/tmp/Home.Vesk")));
    Settle();
    EXPECT_EQ(window.Quits + window.Closes + window.Opens, 0);
  }
  for (int round = 0; round < 20 && window.Opens < 2; ++round) QApplication::processEvents();
  Settle();
  EXPECT_EQ(quitsWhileAsking, 1);
  EXPECT_EQ(closesWhileAsking + opensWhileAsking, 0);
  EXPECT_EQ(answers, std::vector<int>{QDialog::Accepted});
  EXPECT_EQ(window.Quits, 1);
  EXPECT_EQ(window.Closes, 1);
  EXPECT_EQ(window.Opens, 2);
}

}  // namespace
}  // namespace vesk
