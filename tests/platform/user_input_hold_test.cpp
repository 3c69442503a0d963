// The program's own waits: a click or a key aimed at a window meanwhile is
// dropped, not acted on afterwards; a request to close waits for the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "platform/display_events.h"
#include "platform/ticks.h"
#include "support/queued_input.h"

namespace vesk {
namespace {

// A window with a button and a text field, counting what reaches it.
class Target : public QWidget {
 public:
  Target() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&Field);
    layout->addWidget(&Button);
    QObject::connect(&Button, &QPushButton::clicked, [this] { ++Clicks; });
    show();
    Field.setFocus();
    activateWindow();
    QApplication::processEvents();
  }
  QLineEdit Field;
  QPushButton Button{QStringLiteral("Go")};
  int Clicks = 0;
  int Closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++Closes;
    event->ignore();
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(UserInputHold, InputDuringAWaitIsDroppedAndACloseWaitsForItsEnd) {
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
    QCoreApplication::postEvent(&window, new QCloseEvent);
    wait();
    EXPECT_EQ(window.Closes, 0) << "the close is held while the wait runs";
    Settle();
    EXPECT_EQ(window.Clicks, 0);
    EXPECT_EQ(window.Field.text(), QString());
    EXPECT_EQ(window.Closes, 1);

    // Outside a wait, the same input acts.
    test::QueueKey(window.Field, Qt::Key_Y, "y");
    test::QueueClick(window.Button);
    Settle();
    EXPECT_EQ(window.Clicks, 1);
    EXPECT_EQ(window.Field.text(), QStringLiteral("y"));
  }
}

}  // namespace
}  // namespace vesk
