/*
 * Defines the shell globals with zero values; ResetShellState puts all four back to zero.
 */
#include "shell/shell_state.h"

namespace vesk {

int32_t PortCount{};
int32_t PreferencesWindowLeft{};
int32_t PreferencesWindowTop{};
bool PreferenceChangeFlag{};

void ResetShellState() {
  PortCount = {};
  PreferencesWindowLeft = {};
  PreferencesWindowTop = {};
  PreferenceChangeFlag = {};
}

}  // namespace vesk
