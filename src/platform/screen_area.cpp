/*
 * AvailableScreenArea answers with the test area when one is set, otherwise with the primary
 * screen. ShiftIntoArea applies shiftInto to each axis on its own.
 */
#include "platform/screen_area.h"

#include <QGuiApplication>
#include <QScreen>

namespace vesk {

namespace {
std::optional<ScreenArea> testArea;
}

namespace {
// The shift along one axis: first the far edge in, then the near edge, which wins.
int32_t shiftInto(int32_t start, int32_t length, int32_t areaStart, int32_t areaLength) {
  int32_t shift = 0;
  // Start 900 and length 200 in the area 0 to 1000 give a shift of -100.
  if (start + length > areaStart + areaLength) shift = areaStart + areaLength - (start + length);
  // Start 100 and length 1200 first give -300. Then 100 - 300 is below 0, so the shift becomes
  // -100 and the start lands at 0.
  if (start + shift < areaStart) shift = areaStart - start;
  return shift;
}
}  // namespace

Offset ShiftIntoArea(const ScreenArea& frame, const ScreenArea& area) {
  // An area with no width or no height gives a zero offset.
  if (area.Width <= 0 || area.Height <= 0) return {};
  return {shiftInto(frame.Left, frame.Width, area.Left, area.Width),
          shiftInto(frame.Top, frame.Height, area.Top, area.Height)};
}

ScreenArea AvailableScreenArea() {
  if (testArea) return *testArea;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  QRect r = screen->availableGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void SetScreenAreaForTesting(std::optional<ScreenArea> area) { testArea = area; }

}  // namespace vesk
