#pragma once
// All preference globals and the recent-document list as one value, to set
// them at once and compare them whole.
#include <ostream>
#include <string>
#include <vector>

#include "documents/preference_state.h"

namespace vesk::test {

struct Preferences {
  std::string DocumentFolder;
  int32_t Port = 0;
  bool PlusMinus = false;
  std::string PositionFormat;
  std::string Units;
  int32_t WaitTime = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<std::string> RecentFiles;

  static Preferences Now() {
    return {PreferenceDocumentFolder, PreferencePort, PreferencePlusMinus, PreferencePositionFormat,
            PreferenceUnits, PreferenceWaitTime, PreferenceLeft, PreferenceTop, PreferenceWidth,
            PreferenceHeight, RecentFileArray};
  }
  void Apply() const {
    PreferenceDocumentFolder = DocumentFolder;
    PreferencePort = Port;
    PreferencePlusMinus = PlusMinus;
    PreferencePositionFormat = PositionFormat;
    PreferenceUnits = Units;
    PreferenceWaitTime = WaitTime;
    PreferenceLeft = Left;
    PreferenceTop = Top;
    PreferenceWidth = Width;
    PreferenceHeight = Height;
    RecentFileArray = RecentFiles;
  }
  bool operator==(const Preferences&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Preferences& p) {
  out << "{" << p.DocumentFolder << ", port " << p.Port << ", plusminus " << p.PlusMinus << ", "
      << p.PositionFormat << ", " << p.Units << ", wait " << p.WaitTime << ", window " << p.Left << " " << p.Top
      << " " << p.Width << " " << p.Height << ", recent [";
  for (const auto& r : p.RecentFiles) out << r << "; ";
  return out << "]}";
}

}  // namespace vesk::test
