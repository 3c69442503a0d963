#pragma once
#include <cstdint>

namespace vesk {

// Sixtieths of a second from a monotonic clock, counted from the first call.
int32_t Ticks();

// Runs queued events under a UserInputHold: a click cannot start a second
// command inside a running one, nor after it.
void DoEvents();

}  // namespace vesk
