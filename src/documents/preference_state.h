#pragma once
// The preferences and the other state of the document side.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// 0-based index of the chosen port in the system's list of serial ports.
extern int32_t PreferencePort;
// Added to the fixed base of every reply wait, in ticks.
extern int32_t PreferenceWaitTime;
extern std::string PreferenceDocumentFolder;
extern std::string PreferenceUnits;
extern std::string PreferencePositionFormat;
// Positions written with "+"/"-" signs instead of hemisphere letters.
extern bool PreferencePlusMinus;
// The main window's content rectangle in screen coordinates.
extern int32_t PreferenceLeft;
extern int32_t PreferenceTop;
extern int32_t PreferenceWidth;
extern int32_t PreferenceHeight;

// Absolute paths of recent documents, most recent first.
extern std::vector<std::string> RecentFileArray;
// What the status line shows when no passing message stands there.
extern std::string StatusText;

}  // namespace vesk
