#pragma once
// The system version that the start-up compares with the oldest system the
// program runs on, with a seam for tests; and the version that the
// diagnostics report shows.
#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

// Version digits as hexadecimal digits (10.6.8 is 0x1068).
constexpr int32_t kMinimumSystemVersion = 0x1068;

// Every system this builds on meets the minimum, so it answers the minimum
// unless a test says otherwise; 0 stands for a version service that failed.
int32_t SystemVersion();
void SetSystemVersionForTesting(std::optional<int32_t> version);

// The system's version as the system states it, from the texts of its
// os-release file and of /etc/debian_version (empty when it has none):
// VERSION_ID, or the point release that debian_version gives within it
// ("12" there and "12.11" here give "12.11"); without a VERSION_ID,
// debian_version's text. Empty when neither says anything.
std::string SystemVersionText(const std::string& osRelease, const std::string& debianVersion);
// The same for the running system.
std::string RunningSystemVersion();

}  // namespace vesk
