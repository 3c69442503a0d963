#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vesk {
namespace {

TEST(Ticks, CountsSixtiethsOfASecond) {
  // Against the steady clock read around it, so a loaded machine that
  // oversleeps changes nothing.
  const auto before = std::chrono::steady_clock::now();
  const int32_t start = Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const int32_t elapsed = Ticks() - start;
  const auto after = std::chrono::steady_clock::now();
  const auto sixtieths =
      std::chrono::duration_cast<std::chrono::microseconds>(after - before).count() * 60 / 1'000'000;
  EXPECT_GE(elapsed, 14);
  EXPECT_LE(elapsed, sixtieths + 1);
}

}  // namespace
}  // namespace vesk
