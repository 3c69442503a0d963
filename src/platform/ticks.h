#pragma once
#include <cstdint>

namespace vesk {

// Sixtieths of a second from a monotonic clock, counted from the first call.
int32_t Ticks();

// Runs queued events, but no user input, so that a click cannot start a second
// command inside a running one.
void DoEvents();

}  // namespace vesk
