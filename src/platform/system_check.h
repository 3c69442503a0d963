#pragma once
// The system version that the start-up compares with the oldest system the
// program runs on, with a seam for tests.
#include <cstdint>
#include <optional>

namespace vesk {

// Version digits as hexadecimal digits (10.6.8 is 0x1068).
constexpr int32_t kMinimumSystemVersion = 0x1068;

// Every system this builds on meets the minimum, so it answers the minimum
// unless a test says otherwise; 0 stands for a version service that failed.
int32_t SystemVersion();
void SetSystemVersionForTesting(std::optional<int32_t> version);

}  // namespace vesk
