#pragma once
// Tests that drive the program through its windows start each case from the
// state a new process starts in, so a test binary passes run as one process,
// in any order.

namespace vesk::test {

// The record module, the link and the packet layer, the preferences, the
// shell's globals, the application's windows and menu bar, and the test seams
// of the serial port list and the cursor, each back to its start.
void ResetProgramState();

}  // namespace vesk::test
