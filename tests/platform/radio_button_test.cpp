// A record-kind button runs its action once for each switch, however it is
// switched: as accessibility tools press buttons (click()) as well as by the
// mouse, the keys and code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalBlocker>
#include <QTest>
#include <QWidget>
#include <functional>

#include "platform/radio_button.h"

namespace vesk {
namespace {

TEST(RadioButton, EachWayOfSwitchingRunsTheActionOnce) {
  struct Case {
    const char* what;
    std::function<void(RadioButton& first, RadioButton& second)> act;
    int firstRuns, secondRuns;
  };
  const Case cases[] = {
      {"a click of the mouse", [](RadioButton&, RadioButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }, 0, 1},
      {"a click from code", [](RadioButton&, RadioButton& b) { b.click(); }, 0, 1},
      {"a click from code on the one already on", [](RadioButton& a, RadioButton&) { a.click(); }, 1, 0},
      {"a click on the one already on with its signals blocked",
       [](RadioButton& a, RadioButton&) {
         const QSignalBlocker quiet(a);
         a.click();
       },
       0, 0},
      {"switched on from code", [](RadioButton&, RadioButton& b) { b.setChecked(true); }, 0, 1},
      {"Space", [](RadioButton&, RadioButton& b) { QTest::keyClick(&b, Qt::Key_Space); }, 0, 1},
      {"an arrow key from the one on", [](RadioButton& a, RadioButton&) { QTest::keyClick(&a, Qt::Key_Down); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    RadioButton first(QStringLiteral("Waypoint"), &window);
    RadioButton second(QStringLiteral("Route"), &window);
    second.move(0, 30);
    first.setChecked(true);
    window.show();
    QApplication::setActiveWindow(&window);
    first.setFocus();
    int firstRuns = 0, secondRuns = 0;
    first.Action = [&] { ++firstRuns; };
    second.Action = [&] { ++secondRuns; };
    c.act(first, second);
    EXPECT_EQ(firstRuns, c.firstRuns);
    EXPECT_EQ(secondRuns, c.secondRuns);
    // The next switch from code still runs the action.
    second.setChecked(false);
    first.setChecked(true);
    EXPECT_EQ(firstRuns, c.firstRuns + 1);
  }
}

}  // namespace
}  // namespace vesk
