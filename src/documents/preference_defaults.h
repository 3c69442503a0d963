#pragma once
// Defaults of the preference globals, and the test of one stored setting.
#include <cstdint>
#include <string>

#include "documents/preference_state.h"

namespace vesk {

// The accepted range of PreferenceWaitTime, in ticks, for the file and the
// preferences window alike.
constexpr int kWaitTimeMinimum = 0;
constexpr int kWaitTimeMaximum = 300;

// The main window's content: 380 to 475 wide, always 312 high. The window
// keeps to it, and a stored rectangle outside it is refused.
constexpr int32_t kWindowWidth = 380;
constexpr int32_t kWindowMaximumWidth = 475;
constexpr int32_t kWindowHeight = 312;

// Every preference global gets its default; RecentFileArray is emptied.
void Set_Preference_Defaults();
// Whether Set_Preference_Defaults has run: before it the globals hold
// nothing worth writing.
bool Preference_Defaults_Set();

// Every preference global back to its value before start-up (empty, 0,
// false), the defaults not set. Tests start each case from here, as a new
// process would.
void ResetPreferenceState();

// Takes one stored setting when its value is acceptable. True when the value
// is refused; false when taken, and for a key not handled here.
bool Set_Preference(const std::string& key, const std::string& value);
// The same test and taking, into a value rather than the globals.
bool TakePreference(PreferenceValues& values, const std::string& key, const std::string& value);

// The user's home folder as an absolute path ending with "/".
std::string Home_Folder_Path();

}  // namespace vesk
