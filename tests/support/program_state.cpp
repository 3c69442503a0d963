/*
 * Puts each module's process-wide state back to its start, then undoes the test serial ports and
 * the cursor, so no case sees what the case before it left.
 */
#include "support/program_state.h"

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_defaults.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "records/module_state.h"
#include "shell/app.h"
#include "shell/pictures.h"
#include "shell/shell_state.h"

namespace vesk::test {

void ResetProgramState() {
  App().Reset();
  ForgetPictures();
  ResetModuleState();
  ResetLinkState();
  ResetPacketLayer();
  ResetPreferenceState();
  ResetShellState();
  ClearTestSerialPorts();
  HideSystemSerialPorts(false);
  SetApplicationCursor(MouseCursor::Standard);
}

}  // namespace vesk::test
