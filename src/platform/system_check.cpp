#include "platform/system_check.h"

namespace vesk {

namespace {
std::optional<int32_t> testVersion;
}

int32_t SystemVersion() { return testVersion.value_or(kMinimumSystemVersion); }

void SetSystemVersionForTesting(std::optional<int32_t> version) { testVersion = version; }

}  // namespace vesk
