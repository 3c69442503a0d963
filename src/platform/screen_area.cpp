#include "platform/screen_area.h"

#include <QGuiApplication>
#include <QScreen>

namespace vesk {

namespace {
std::optional<ScreenArea> testArea;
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
