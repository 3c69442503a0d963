#pragma once
// State of the application shell that other parts of the program read.
#include <cstdint>

namespace vesk {

// The number of serial ports the system lists, as last counted.
extern int32_t PortCount;
// Where the preferences window opens during this run; never stored.
extern int32_t PreferencesWindowLeft;
extern int32_t PreferencesWindowTop;
// A setting was changed in the preferences window since it opened.
extern bool PreferenceChangeFlag;

// Every global above back to its value before start-up. Tests start each case
// from here, as a new process would.
void ResetShellState();

}  // namespace vesk
