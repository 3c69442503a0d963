/*
 * A tick counter in sixtieths of a second, and an event pump that holds user input while it runs.
 */
#include "platform/ticks.h"

#include <QCoreApplication>
#include <chrono>

#include "platform/display_events.h"

namespace vesk {

int32_t Ticks() {
  using clock = std::chrono::steady_clock;
  static const clock::time_point base = clock::now();
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - base);
  // 1.5 seconds is 1,500,000 microseconds, times 60 over a million: 90 ticks.
  return static_cast<int32_t>(elapsed.count() * 60 / 1000000);
}

void DoEvents() {
  // Without an application object there is no event queue to run.
  if (!QCoreApplication::instance()) return;
  UserInputHold hold;
  QCoreApplication::processEvents();
}

}  // namespace vesk
