/*
 * Checks Show_Message in two ways. The first uses a scripted presenter that records each dialog it
 * is asked for, and pins the dialog's shape: caution icon, one visible Close button, no title and
 * no explanation. The second uses the real Qt presenter, where a timer finds the modal box,
 * inspects it and clicks its button.
 */
#include "records/show_message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "support/scripted_presenter.h"

namespace vesk {
namespace {

TEST(ShowMessage, CautionIconOneCloseButtonNoTitleNoExplanation) {
  test::ScriptedPresenter presenter;
  // Empty text still produces a dialog, so the three calls leave three records.
  for (const std::string text : {"Unable to open serial port ttyS0", "", "line one\rline two\r\nthree"}) {
    Show_Message(text);
    const MessageDialog& d = presenter.Messages.back();
    EXPECT_EQ(d.Message, text);  // CR and CR LF are kept in the text
    EXPECT_EQ(d.Icon, DialogIcon::Caution);
    EXPECT_EQ(d.ActionButton.Caption, "Close");
    EXPECT_TRUE(d.ActionButton.Visible);
    EXPECT_FALSE(d.CancelButton.Visible);
    EXPECT_FALSE(d.AlternateActionButton.Visible);
    EXPECT_TRUE(d.Title.empty());
    EXPECT_TRUE(d.Explanation.empty());
  }
  EXPECT_EQ(presenter.Messages.size(), 3u);
}

// The real presenter: a modal warning box with one "Close" button that
// blocks until the button is pressed.
TEST(ShowMessage, RealAlertBlocksUntilClosed) {
  bool inspected = false;
  bool returned = false;
  // The timer fires inside the modal loop that Show_Message runs. Finding returned still false
  // there shows the call has not come back yet, and the CR in the text appears as a line break.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(returned);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), QStringLiteral("A check sum error\noccurred."));
    EXPECT_TRUE(box->informativeText().isEmpty());
    EXPECT_TRUE(box->windowTitle().isEmpty() || box->windowTitle() == QApplication::applicationName());
    auto buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Close"));
    inspected = true;
    buttons[0]->click();
  });
  Show_Message("A check sum error\roccurred.");
  returned = true;
  EXPECT_TRUE(inspected);
}

}  // namespace
}  // namespace vesk
