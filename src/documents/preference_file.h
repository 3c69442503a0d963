#pragma once
// The preference file: the preference globals and the recent-document list,
// kept as an XML property list in the user's configuration folder.
#include <optional>
#include <string>

namespace vesk {

constexpr const char* kPreferenceFileName = "com.quarlit.Vesk.plist";
// Beside it: the latest preference file that could not be read whole, kept
// when a new one replaced it.
constexpr const char* kUnreadablePreferenceFileName = "com.quarlit.Vesk.plist.damaged";

// Once at start-up: the defaults, then every stored setting that passes its
// test. Takes over a file of an older name or the oldest text form, and writes
// the file anew when there was none or a stored value was refused. Reports its
// own failures and always returns.
void Get_Preferences();
// Writes the whole file from the globals, replacing the old one only once every
// byte of the new one is on disk, and an old one that cannot be read whole only
// once it is kept. Reports its own failures.
void Save_Preferences();

// The Preferences folder as an absolute path ending with "/", created when
// missing; nothing when it cannot be had.
std::optional<std::string> Preferences_Folder_Path();

}  // namespace vesk
