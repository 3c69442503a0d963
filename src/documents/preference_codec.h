#pragma once
// The preference file's bytes and the settings they hold, both ways, with no
// window, no dialog and no file: what Get_Preferences and Save_Preferences
// are built on.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>

#include "documents/preference_state.h"

namespace vesk {

enum class PreferenceReading {
  Read,
  WriteAnew,  // a value refused (it keeps its default), or not a settings list; to be written again
  Failed,     // not a file that can be read whole; taken as far as it went
};

// The program writes a few kB: a handful of settings and the recent
// documents, and even eight paths of the longest length Linux allows (4,096
// bytes), every byte written as an escape, stay under 200 kB. A file larger
// than this is no preference file, and is refused without being read; the
// writer keeps within it whatever it was given.
constexpr std::int64_t kLargestPreferenceFile = 1 << 20;

// Each reads over values, which hold the defaults, every stored setting that
// passes its test; a refused one keeps what values held, and a fault keeps
// every setting read before it. The property list, read as far as needed
// (a file nested far deeper than any the program writes fails after its
// first bytes):
PreferenceReading ReadPreferenceList(QIODevice& in, PreferenceValues& values);
PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values);
// The oldest text form, which is always written again.
PreferenceReading ReadPreferenceText(const QByteArray& bytes, PreferenceValues& values);

// The property list of values. A path that would not be read back unchanged
// is left out, and so are the paths that would make the list larger than
// kLargestPreferenceFile (of the recent documents, all from the first of them).
QByteArray PreferenceListBytes(const PreferenceValues& values);

}  // namespace vesk
