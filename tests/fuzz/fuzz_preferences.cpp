// The preference reader on a file of either form: no crash and no leak; every
// setting taken is in its range, only a property list can fail, and what was
// taken, written and read again gives the same settings, less the paths the
// file cannot give back unchanged.
//
// Input: a form byte (bit 0 set: the oldest text form, clear: the property
// list), then the file's bytes.
#include <QByteArray>
#include <QString>
#include <string>
#include <unordered_set>
#include <vector>

#include "codec_target.h"
#include "documents/preference_codec.h"
#include "documents/preference_defaults.h"
#include "fuzz_support.h"
#include "platform/screen_area.h"

namespace {

using namespace vesk;
using fuzz::Check;

PreferenceValues defaults;

// Valid UTF-8 of characters XML holds, and not blanks alone.
bool Held(const std::string& text) {
  const QString screen = QString::fromUtf8(text);
  if (screen.toUtf8().toStdString() != text) return false;
  bool blank = true;
  for (QChar c : screen) {
    const bool xmlBlank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    if ((c.unicode() < 0x20 && !xmlBlank) || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) return false;
    blank = blank && xmlBlank;
  }
  return !blank;
}

// The settings as one string, each part after its length.
std::string Key(const PreferenceValues& v) {
  std::string key;
  auto add = [&](const std::string& part) { key += std::to_string(part.size()) + ":" + part; };
  for (const std::string& part : {v.DocumentFolder, v.PositionFormat, v.Units}) add(part);
  for (int32_t n : {v.Port, v.WaitTime, v.Left, v.Top, v.Width, v.Height, int32_t{v.PlusMinus}})
    add(std::to_string(n));
  for (const std::string& path : v.RecentFiles) add(path);
  return key;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (value == w) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  SetScreenAreaForTesting(ScreenArea{0, 22, 1440, 878});
  Set_Preference_Defaults();
  defaults = PreferenceValues::Current();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const bool textForm = in.Byte() & 1;
  const std::string rest = in.Rest();
  const QByteArray bytes = QByteArray::fromRawData(rest.data(), static_cast<qsizetype>(rest.size()));

  PreferenceValues values = defaults;
  const PreferenceReading reading =
      textForm ? ReadPreferenceText(bytes, values) : ReadPreferenceList(bytes, values);
  Check(!textForm || reading == PreferenceReading::WriteAnew, "the text form is always written anew");
  Check(fuzz::Quiet().Messages == 0, "the reader tells no one");
  Check(values.Port >= 0 && values.Port <= 99, "the port is two digits");
  Check(values.WaitTime >= 0 && values.WaitTime <= 300, "the wait time is in its range");
  Check(OneOf(values.PositionFormat, {"Degrees", "Minutes", "Seconds"}), "a known position format");
  Check(OneOf(values.Units, {"Metric", "Nautical", "Statute"}), "known units");
  Check(values.Left >= 0 && values.Left <= 1440 && values.Top >= 44 && values.Top <= 878 &&
            values.Width >= 380 && values.Width <= 475 && values.Height == 312,
        "the window lies on the screen");
  Check(!values.DocumentFolder.empty() && values.DocumentFolder.front() == '/' &&
            values.DocumentFolder.back() == '/',
        "the folder is absolute");

  // Most inputs give settings met before (the defaults above all), whose round
  // trip has been checked already.
  static std::unordered_set<std::string> checked;
  if (checked.size() > 100000) checked.clear();
  if (!checked.insert(Key(values)).second) return 0;

  PreferenceValues expected = values;
  if (!Held(expected.DocumentFolder)) expected.DocumentFolder = defaults.DocumentFolder;
  std::erase_if(expected.RecentFiles, [](const std::string& path) { return !Held(path); });
  PreferenceValues again = defaults;
  const QByteArray written = PreferenceListBytes(values);
  Check(written.size() <= kLargestPreferenceFile, "the program writes within the reader's bound");
  Check(ReadPreferenceList(written, again) == PreferenceReading::Read, "the program reads what it writes");
  Check(again == expected, "the settings survive a round trip");
  return 0;
}
