#include "platform/ticks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

namespace vesk {

int32_t Ticks() {
  using clock = std::chrono::steady_clock;
  static const clock::time_point base = clock::now();
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - base);
  return static_cast<int32_t>(elapsed.count() * 60 / 1000000);
}

void DoEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vesk
