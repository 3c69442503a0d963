#pragma once
// All preference globals and the recent-document list as one value, to set
// them at once and compare them whole, printed readably in a failure.
#include <ostream>

#include "documents/preference_state.h"

namespace vesk {

inline void PrintTo(const PreferenceValues& p, std::ostream* out) {
  *out << "{" << p.DocumentFolder << ", port " << p.Port << ", plusminus " << p.PlusMinus << ", "
       << p.PositionFormat << ", " << p.Units << ", wait " << p.WaitTime << ", window " << p.Left << " "
       << p.Top << " " << p.Width << " " << p.Height << ", recent [";
  for (const auto& r : p.RecentFiles) *out << r << "; ";
  *out << "]}";
}

namespace test {
using Preferences = PreferenceValues;
}  // namespace test

}  // namespace vesk
