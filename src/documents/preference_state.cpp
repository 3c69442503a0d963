#include "documents/preference_state.h"

namespace vesk {

int32_t PreferencePort{};
int32_t PreferenceWaitTime{};
std::string PreferenceDocumentFolder{};
std::string PreferenceUnits{};
std::string PreferencePositionFormat{};
std::vector<std::string> RecentFileArray{};
std::string StatusText{};

}  // namespace vesk
