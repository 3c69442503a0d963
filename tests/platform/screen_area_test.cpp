/*
 * Checks ShiftIntoArea, which returns how far to move a frame so that it lies on a screen's
 * available area. An empty area asks for no move.
 */
#include "platform/screen_area.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ShiftIntoArea, MovesAFrameOntoTheAvailableArea) {
  // A screen with a 30-pixel panel at its top.
  const ScreenArea area{0, 30, 1280, 994};
  struct Case {
    const char* What;
    ScreenArea Frame;
    Offset Shift;
  };
  // Past the right and bottom: 1100+390=1490 exceeds 1280 by 210, and 900+360=1260 exceeds
  // 30+994=1024 by 236. A frame taller or wider than the area is aligned to the area's top or left
  // instead.
  for (const Case& c : {
           Case{"inside", {100, 100, 390, 360}, {0, 0}},
           Case{"touching every edge", {0, 30, 1280, 994}, {0, 0}},
           Case{"title bar above the area", {0, 4, 390, 360}, {0, 26}},
           Case{"title bar above the screen", {-5, -20, 390, 360}, {5, 50}},
           Case{"past the right and bottom", {1100, 900, 390, 360}, {-210, -236}},
           Case{"wholly beyond the right", {1280, 100, 390, 360}, {-390, 0}},
           Case{"taller than the area keeps its title bar", {10, 0, 390, 1200}, {0, 30}},
           Case{"wider than the area keeps its left edge", {-50, 40, 1400, 300}, {50, 0}},
       }) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(ShiftIntoArea(c.Frame, area), c.Shift);
  }
}

TEST(ShiftIntoArea, NoScreenAsksForNoMove) {
  EXPECT_EQ(ShiftIntoArea({-100, -100, 390, 360}, ScreenArea{}), Offset{});
}

}  // namespace
}  // namespace vesk
