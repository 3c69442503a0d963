#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <thread>

namespace vesk {
namespace {

TEST(Ticks, CountsSixtiethsOfASecond) {
  int32_t start = Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  int32_t elapsed = Ticks() - start;
  EXPECT_GE(elapsed, 14);
  EXPECT_LE(elapsed, 60);  // generous: a loaded machine may oversleep
}

}  // namespace
}  // namespace vesk
