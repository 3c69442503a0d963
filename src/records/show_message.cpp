/*
 * Wraps the platform message dialog so conversion code can report failures with one call.
 */
#include "records/show_message.h"

#include "platform/dialogs.h"

namespace vesk {

void Show_Message(const std::string& text) {
  MessageDialog dialog;
  dialog.Icon = DialogIcon::Caution;
  dialog.ActionButton.Caption = "Close";
  dialog.Message = text;
  dialog.ShowModal();
}

}  // namespace vesk
