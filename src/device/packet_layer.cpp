#include "device/link_state.h"
#include "shell/window1.h"

namespace vesk {

// Placeholder until the packet layer lands: takes the bytes and keeps them.
void Window1Class::Serial1_DataAvailable() { InBuffer += Serial1.ReadAll(); }

}  // namespace vesk
