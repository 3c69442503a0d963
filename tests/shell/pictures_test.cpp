#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <utility>

#include "platform/canvas.h"
#include "shell_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

using test::PictureFolder;
using test::ShellTest;

int alphaAt(Picture* picture, int x, int y) { return qAlpha(picture->Pixmap().toImage().pixel(x, y)); }

TEST_F(ShellTest, FacesAreReadOnceAndShared) {
  Picture* first = Buttongreenup();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Buttongreenup(), first);
  // Gone from disk: the held picture is still served.
  QFile::remove(QString::fromStdString(pictures.File("Button green up.tif")));
  EXPECT_EQ(Buttongreenup(), first);
  EXPECT_EQ(Window1().Canvas1->Backdrop(), first);
}

TEST_F(ShellTest, EachFaceTakesItsOwnMask) {
  // The up mask hides the left half, the down mask the top half.
  for (Picture* up : {Buttongreenup(), Buttonblueup(), Buttondisabled()}) {
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(alphaAt(up, 5, 40), 0);
    EXPECT_EQ(alphaAt(up, 40, 5), 255);
  }
  for (Picture* down : {Buttongreendown(), Buttonbluedown()}) {
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(alphaAt(down, 5, 40), 255);
    EXPECT_EQ(alphaAt(down, 40, 5), 0);
  }
  // The masks and the backdrop are not masked themselves.
  EXPECT_FALSE(Buttonmaskup()->HasMask());
  EXPECT_FALSE(Windowbackground()->HasMask());
  EXPECT_EQ(Windowbackground()->Width(), 475);
}

TEST_F(ShellTest, AFaceWithoutItsMaskShowsWhole) {
  QFile::remove(QString::fromStdString(pictures.File("Button mask down.tif")));
  Picture* down = Buttongreendown();
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(alphaAt(down, 5, 5), 255);
  EXPECT_EQ(alphaAt(down, 50, 50), 255);
  EXPECT_EQ(Buttonmaskdown(), nullptr);
}

TEST_F(ShellTest, AMissingFaceLeavesTheButtonBlankAndIsTriedAgain) {
  QString file = QString::fromStdString(pictures.File("Button green up.tif"));
  QFile::remove(file);
  Window1Class& w = Window1();
  EXPECT_EQ(w.Canvas1->Backdrop(), nullptr);
  w.show();
  w.Canvas1->Refresh();

  // A blank button still works as a button.
  int presses = 0;
  w.Canvas1->MouseDown = [&](int, int) { return ++presses, true; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Canvas1, &press);
  EXPECT_EQ(presses, 1);

  pictures.Write("Button green up.tif", PictureFolder::Solid(Qt::green));
  EXPECT_NE(Buttongreenup(), nullptr);
}

TEST_F(ShellTest, NoPictureWithoutAResourceFolderOrFromAFileThatIsNoPicture) {
  QFile junk(QString::fromStdString(pictures.File("Button blue up.tif")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
  junk.write("not a picture");
  junk.close();
  EXPECT_EQ(Buttonblueup(), nullptr);

  SetResourcesFolderForTesting(pictures.Path() + "/missing");
  EXPECT_EQ(Buttongreenup(), nullptr);
  EXPECT_NE(Window1().Canvas2, nullptr);
}

class PictureButtonTest : public ShellTest {
 protected:
  void mouse(Canvas* canvas, QEvent::Type type, QPointF at) {
    Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  }
  // A release runs Send or Receive, whose messages are answered here; no
  // port is chosen, so Receive fails at once.
  void SetUp() override {
    ShellTest::SetUp();
    PreferencePort = -1;
  }
  test::ScriptedPresenter presenter;
};

TEST_F(PictureButtonTest, PressShowsThePressedFaceAndReleaseTheNormalOneWhereverItEnds) {
  Window1Class& w = Window1();
  w.show();
  struct Case {
    Canvas* Button;
    Picture* Up;
    Picture* Down;
  };
  for (Case c : {Case{w.Canvas1, Buttongreenup(), Buttongreendown()},
                 Case{w.Canvas2, Buttonblueup(), Buttonbluedown()}}) {
    SCOPED_TRACE(c.Button->objectName().toStdString());
    mouse(c.Button, QEvent::MouseButtonPress, QPointF(27, 27));
    EXPECT_EQ(c.Button->Backdrop(), c.Down);
    mouse(c.Button, QEvent::MouseButtonRelease, QPointF(-40, 300));
    EXPECT_EQ(c.Button->Backdrop(), c.Up);
  }
}

TEST_F(PictureButtonTest, AnUnavailableButtonTakesNoPress) {
  Window1Class& w = Window1();
  w.show();
  w.Event_Open();  // no waypoints: Send is unavailable
  ASSERT_FALSE(w.Canvas1->isEnabled());
  mouse(w.Canvas1, QEvent::MouseButtonPress, QPointF(27, 27));
  mouse(w.Canvas1, QEvent::MouseButtonRelease, QPointF(27, 27));
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttondisabled());
}

// Tab reaches the picture buttons after the port menu, passing an unavailable
// Send; the focused button shows a mark, and Space (down, then up on release)
// or Enter presses it. A click does not give it the focus, so Enter after a
// click presses nothing.
TEST_F(PictureButtonTest, TheKeyboardReachesAndPressesThePictureButtons) {
  Window1Class& w = Window1();
  w.PopupMenu2->addItem(QStringLiteral("HOME"), 0);  // Send available
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const QImage unmarked = w.Canvas2->grab().toImage();
  int downs = 0, ups = 0;
  w.Canvas2->MouseDown = [&](int, int) { return ++downs, true; };
  w.Canvas2->MouseUp = [&](int, int) { ++ups; };
  w.PopupMenu1->setFocus();
  QTest::mouseClick(w.Canvas2, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), w.PopupMenu1);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
    QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(std::pair(downs, ups), std::pair(1, 1)) << "the click alone";
  downs = ups = 0;

  QTest::keyClick(w.PopupMenu1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.Canvas1);
  QTest::keyClick(w.Canvas1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.Canvas2);
  EXPECT_NE(w.Canvas2->grab().toImage(), unmarked) << "a focus mark";

  QTest::keyPress(w.Canvas2, Qt::Key_Space);
  EXPECT_EQ(std::pair(downs, ups), std::pair(1, 0));
  QTest::keyRelease(w.Canvas2, Qt::Key_Space);
  EXPECT_EQ(std::pair(downs, ups), std::pair(1, 1));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(w.Canvas2, key);
  EXPECT_EQ(std::pair(downs, ups), std::pair(3, 3));

  // Disabled while the window is inactive, it has the focus again after.
  w.Event_Deactivate();
  EXPECT_NE(QApplication::focusWidget(), w.Canvas2);
  w.Event_Deactivate();
  w.Event_Activate();
  EXPECT_EQ(QApplication::focusWidget(), w.Canvas2);

  // Send with the focus made unavailable (a click on Receive starts a new
  // document) hands it to nobody, so Enter cannot start a download.
  QTest::keyClick(w.Canvas2, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), w.Canvas1);
  w.PopupMenu2->clear();
  w.JudgeSend();
  EXPECT_NE(QApplication::focusWidget(), w.Canvas2);
  downs = ups = 0;
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
    if (QWidget* focused = QApplication::focusWidget()) QTest::keyClick(focused, key);
  EXPECT_EQ(std::pair(downs, ups), std::pair(0, 0));

  w.Event_Activate();  // no waypoints: Send is unavailable and skipped
  w.PopupMenu1->setFocus();
  QTest::keyClick(w.PopupMenu1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.Canvas2);
}

TEST_F(PictureButtonTest, AReleaseWithoutAnAcceptedPressIsNotReported) {
  Window1Class& w = Window1();
  int releases = 0;
  w.Canvas2->MouseDown = [](int, int) { return false; };
  w.Canvas2->MouseUp = [&](int, int) { ++releases; };
  mouse(w.Canvas2, QEvent::MouseButtonPress, QPointF(5, 5));
  mouse(w.Canvas2, QEvent::MouseButtonRelease, QPointF(5, 5));
  mouse(w.Canvas2, QEvent::MouseButtonRelease, QPointF(5, 5));
  EXPECT_EQ(releases, 0);
}

}  // namespace
}  // namespace vesk
