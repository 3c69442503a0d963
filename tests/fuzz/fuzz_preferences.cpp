// The preference reader on a file of either form, in a Preferences folder of
// its own.
//
// Input: a form byte (bit 0 set: the oldest text form "Vesk.txt", clear: the
// property list), then the file's bytes.
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/preference_file.h"
#include "documents/preference_state.h"
#include "fuzz_support.h"
#include "platform/screen_area.h"

namespace {

using namespace vesk;
using fuzz::Check;
namespace fs = std::filesystem;

fs::path folder;

struct Snapshot {
  std::string DocumentFolder, PositionFormat, Units;
  int32_t Port, WaitTime, Left, Top, Width, Height;
  bool PlusMinus;
  std::vector<std::string> RecentFiles;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Now() {
  return {PreferenceDocumentFolder, PreferencePositionFormat, PreferenceUnits, PreferencePort, PreferenceWaitTime,
          PreferenceLeft,           PreferenceTop,            PreferenceWidth, PreferenceHeight, PreferencePlusMinus,
          RecentFileArray};
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Text that a property list carries unchanged: valid UTF-8, no character
// that XML cannot hold, and not only blanks (a reader drops those).
bool Representable(const std::string& text) {
  const QString screen = QString::fromUtf8(text);
  if (screen.toUtf8().toStdString() != text) return false;
  bool blank = true;
  for (QChar c : screen) {
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
    if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) return false;
    if (!c.isSpace()) blank = false;
  }
  return !blank;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (value == w) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where there is such a folder: every write is synced to disk.
  std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/vesk-fuzz-prefs-XXXXXX" : "/tmp/vesk-fuzz-prefs-XXXXXX";
  const char* root = mkdtemp(pattern.data());
  if (!root) std::abort();
  folder = fs::path(root) / "config";
  std::atexit([] { fs::remove_all(folder.parent_path()); });
  setenv("HOME", root, 1);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  fuzz::StartApplication();
  fuzz::Quiet();
  SetScreenAreaForTesting(ScreenArea{0, 22, 1440, 878});
  return 0;
}

static void ReadOnce(bool textForm, const std::string& content);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const bool textForm = in.Byte() & 1;
  ReadOnce(textForm, in.Rest());
  // Menu entries that the rebuilds removed go when the loop would run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}

static void ReadOnce(bool textForm, const std::string& content) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / (textForm ? "Vesk.txt" : kPreferenceFileName);
  std::ofstream(file, std::ios::binary) << content;

  const int before = fuzz::Quiet().Messages;
  Get_Preferences();
  const int shown = fuzz::Quiet().Messages - before;
  Check(shown <= 1, "one message at most");
  Check(PreferencePort >= 0 && PreferencePort <= 99, "the port is two digits");
  Check(PreferenceWaitTime >= 0 && PreferenceWaitTime <= 300, "the wait time is in its range");
  Check(OneOf(PreferencePositionFormat, {"Degrees", "Minutes", "Seconds"}), "a known position format");
  Check(OneOf(PreferenceUnits, {"Metric", "Nautical", "Statute"}), "known units");
  Check(PreferenceLeft >= 0 && PreferenceLeft <= 1440 && PreferenceTop >= 44 && PreferenceTop <= 878 &&
            PreferenceWidth >= 380 && PreferenceWidth <= 475 && PreferenceHeight == 312,
        "the window lies on the screen");
  Check(!PreferenceDocumentFolder.empty() && PreferenceDocumentFolder[0] == '/', "the folder is absolute");

  const fs::path current = folder / kPreferenceFileName;
  if (shown == 1) {
    Check(!textForm && fuzz::Quiet().LastMessage == "An error occurred while reading com.quarlit.Vesk.plist.",
          "only a property list fails, and its message names it");
    Check(ReadBytes(current) == content, "a file that cannot be read is left as it was");
    return;
  }
  Check(fs::exists(current) && !fs::exists(folder / "Vesk.txt"), "the text form is replaced by the property list");

  // What was taken, written and read again, gives the same settings.
  const Snapshot taken = Now();
  bool representable = Representable(taken.DocumentFolder);
  for (const std::string& path : taken.RecentFiles) representable = representable && Representable(path);
  if (!representable) return;
  Save_Preferences();
  Get_Preferences();
  Check(fuzz::Quiet().Messages == before, "the program reads what it writes");
  Check(Now() == taken, "the settings survive a round trip");
  return;
}
