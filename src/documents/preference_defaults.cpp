/*
 * Sets the preference globals to their defaults, records whether that has happened, and tests
 * stored key and value strings before taking them. TakePreference works on a PreferenceValues
 * copy. Set_Preference copies the globals out with Current, runs that test, and writes every field
 * back with Apply. A window value is four 4-digit numbers, each checked on its own against the
 * screen area and the window size limits.
 */
#include "documents/preference_defaults.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

#include "documents/preference_state.h"
#include "platform/screen_area.h"

namespace vesk {

namespace {

// The desktop's menu bar above the default window's top edge.
constexpr int32_t kTopMargin = 22;

// Set only by Set_Preference_Defaults and cleared only by ResetPreferenceState.
bool defaultsSet = false;

// The empty text counts as all digits, and as 0.
bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t number(const std::string& digits) {
  int32_t n = 0;
  // Callers pass at most four digits, so the result is at most 9999.
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A number of at most maxLength digits, or nothing.
std::optional<int32_t> shortNumber(const std::string& value, std::size_t maxLength) {
  // With maxLength 2, "07" gives 7 and "123" gives nothing.
  if (value.size() > maxLength || !allDigits(value)) return std::nullopt;
  return number(value);
}

bool oneOf(const std::string& value, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return value == w; });
}

// Each of the four parts is taken on its own; true when any was refused.
bool setWindow(PreferenceValues& values, const std::string& value) {
  // Left, Top, Width and Height in that order; "0010004204000312" splits into 10, 42, 400 and 312.
  // Since the low and high bounds of Height are equal, only 312 is taken for it.
  if (value.size() != 16 || !allDigits(value)) return true;
  const ScreenArea area = AvailableScreenArea();
  struct Part {
    int32_t* value;
    int32_t low, high;
  };
  const Part parts[] = {
      {&values.Left, area.Left, area.Width},
      {&values.Top, area.Top + kTopMargin, area.Height},
      {&values.Width, kWindowWidth, kWindowMaximumWidth},
      {&values.Height, kWindowHeight, kWindowHeight},
  };
  bool refused = false;
  // A part out of range leaves its field as it was, and the later parts are still taken.
  for (std::size_t i = 0; i < 4; ++i) {
    const int32_t n = number(value.substr(i * 4, 4));
    if (n >= parts[i].low && n <= parts[i].high)
      *parts[i].value = n;
    else
      refused = true;
  }
  return refused;
}

}  // namespace

std::string Home_Folder_Path() {
  std::string home = QFile::encodeName(QDir::homePath()).toStdString();
  // An empty home path becomes "/".
  if (home.empty() || home.back() != '/') home += '/';
  return home;
}

void Set_Preference_Defaults() {
  const ScreenArea area = AvailableScreenArea();
  PreferenceDocumentFolder = Home_Folder_Path();
  PreferencePort = 0;
  PreferencePlusMinus = false;
  PreferencePositionFormat = "Minutes";
  RecentFileArray.clear();
  PreferenceUnits = "Metric";
  PreferenceWaitTime = 30;
  PreferenceLeft = area.Left;
  // The same lower bound that setWindow gives Top.
  PreferenceTop = area.Top + kTopMargin;
  PreferenceWidth = kWindowWidth;
  PreferenceHeight = kWindowHeight;
  defaultsSet = true;
}

bool Preference_Defaults_Set() { return defaultsSet; }

void ResetPreferenceState() {
  // A default-constructed value empties the strings and the recent list and zeroes the numbers.
  // StatusText is not part of it, so it is cleared on its own.
  PreferenceValues{}.Apply();
  StatusText = {};
  defaultsSet = false;
}

bool TakePreference(PreferenceValues& values, const std::string& key, const std::string& value) {
  if (key == "DocumentFolder") {
    // Any absolute path names a folder item, whether or not it exists yet;
    // a folder's path ends with "/", so a file name can follow it.
    if (value.empty() || value.front() != '/') {
      // An empty or relative value such as "Documents" falls back to home, and "/data" becomes
      // "/data/"; either way nothing is refused.
      values.DocumentFolder = Home_Folder_Path();
    } else {
      values.DocumentFolder = value.back() == '/' ? value : value + "/";
    }
    return false;
  }
  if (key == "PlusMinus") {
    // Only the exact text "False" gives false, so "false" or an empty value gives true.
    values.PlusMinus = value != "False";
    return false;
  }
  if (key == "Port") {
    // At most two digits, so 0 to 99.
    auto n = shortNumber(value, 2);
    if (!n) return true;
    values.Port = *n;
    return false;
  }
  if (key == "PositionFormat" || key == "Units") {
    const bool format = key == "PositionFormat";
    // The match is exact, case included.
    if (format ? !oneOf(value, {"Degrees", "Minutes", "Seconds"}) : !oneOf(value, {"Metric", "Nautical", "Statute"}))
      return true;
    (format ? values.PositionFormat : values.Units) = value;
    return false;
  }
  if (key == "WaitTime") {
    auto n = shortNumber(value, 3);
    // Three digits at most, then the 0 to 300 range; "400" is refused.
    if (!n || *n < kWaitTimeMinimum || *n > kWaitTimeMaximum) return true;
    values.WaitTime = *n;
    return false;
  }
  if (key == "Window") return setWindow(values, value);
  // An unknown key changes nothing and is not counted as refused.
  return false;
}

bool Set_Preference(const std::string& key, const std::string& value) {
  // Every field is copied, so fields the key does not touch are written back unchanged.
  PreferenceValues values = PreferenceValues::Current();
  const bool refused = TakePreference(values, key, value);
  values.Apply();
  return refused;
}

}  // namespace vesk
