/*
 * Opens a target with the desktop's application and shows a message naming it whenever that fails.
 */
#include "shell/desktop_open.h"

#include "platform/dialogs.h"
#include "records/show_message.h"

namespace vesk {

void OpenWithDesktop(const std::string& target, const std::string& advice) {
  auto unable = [target, advice] { Show_Message("Vesk was unable to open " + target + ".  " + advice); };
  if (!Presenter().Launch(target, unable)) unable();
}

}  // namespace vesk
