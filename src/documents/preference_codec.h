#pragma once
// The preference file's bytes and the settings they hold, both ways, with no
// window, no dialog and no file: what Get_Preferences and Save_Preferences
// are built on.
#include <QByteArray>

#include "documents/preference_state.h"

namespace vesk {

enum class PreferenceReading {
  Read,
  WriteAnew,  // a value refused (it keeps its default), or not a settings list; to be written again
  Failed,     // not a file that can be read; taken as far as it went
};

// Each reads over values, which hold the defaults, every stored setting that
// passes its test; a refused one keeps what values held. The property list:
PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values);
// The oldest text form, which is always written again.
PreferenceReading ReadPreferenceText(const QByteArray& bytes, PreferenceValues& values);

// The property list of values. A path that would not be read back unchanged
// is left out.
QByteArray PreferenceListBytes(const PreferenceValues& values);

}  // namespace vesk
