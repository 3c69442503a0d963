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

// The preference globals and the recent-document list as one value: what the
// preference file holds.
struct PreferenceValues {
  std::string DocumentFolder;
  int32_t Port = 0;
  bool PlusMinus = false;
  std::string PositionFormat;
  std::string Units;
  int32_t WaitTime = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<std::string> RecentFiles;

  static PreferenceValues Current();
  void Apply() const;
  bool operator==(const PreferenceValues&) const = default;
};

}  // namespace vesk
