#pragma once
// The preference file's bytes and the settings they hold, both ways, with no
// window, no dialog and no file: what Get_Preferences and Save_Preferences
// are built on.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <cstdint>
#include <functional>
#include <optional>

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

// The bytes of in up to its end, handed to take piece by piece; false when
// they are more than the bound (the file grew after its size was asked),
// cannot be read, or take refuses a piece. No more than the bound and one
// byte is ever read.
bool ReadPiecesWithinBound(QIODevice& in, const std::function<bool(QByteArrayView)>& take);
// The same, gathered: none in place of false.
std::optional<QByteArray> ReadWithinBound(QIODevice& in);

// Each reads over values, which hold the defaults, every stored setting that
// passes its test; a refused one keeps what values held, and a fault keeps
// every setting read before it, a fault of the text's encoding (a byte that
// is no character, a character cut short, a byte order mark or declaration
// the bytes belie) counting where it stands, like a broken tag. The property
// list (a file nested far deeper than any the program writes fails after its
// first levels; from a device, at most the bound is read):
PreferenceReading ReadPreferenceList(QIODevice& in, PreferenceValues& values);
PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values);
// The oldest text form, which is always written again.
PreferenceReading ReadPreferenceText(const QByteArray& bytes, PreferenceValues& values);

// The property list of values. A path that would not be read back unchanged
// is left out, and so are the paths that would make the list, measured as it
// is written, larger than kLargestPreferenceFile (of the recent documents,
// all from the first of them).
QByteArray PreferenceListBytes(const PreferenceValues& values);

}  // namespace vesk
