/*
 * Defines the preference globals, all starting empty, zero or false, and the copying between them
 * and one PreferenceValues. Current gathers the globals into a value and Apply writes every field
 * back, so callers can change a copy and commit it whole. StatusText is not part of the value.
 */
#include "documents/preference_state.h"

namespace vesk {

int32_t PreferencePort{};
int32_t PreferenceWaitTime{};
std::string PreferenceDocumentFolder{};
std::string PreferenceUnits{};
std::string PreferencePositionFormat{};
bool PreferencePlusMinus{};
int32_t PreferenceLeft{};
int32_t PreferenceTop{};
int32_t PreferenceWidth{};
int32_t PreferenceHeight{};
std::vector<std::string> RecentFileArray{};
std::string StatusText{};

PreferenceValues PreferenceValues::Current() {
  // Aggregate initialisation fills the fields in declaration order, so this list must follow the
  // struct's order.
  return {PreferenceDocumentFolder, PreferencePort,     PreferencePlusMinus, PreferencePositionFormat,
          PreferenceUnits,          PreferenceWaitTime, PreferenceLeft,      PreferenceTop,
          PreferenceWidth,          PreferenceHeight,   RecentFileArray};
}

void PreferenceValues::Apply() const {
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

}  // namespace vesk
