/*
 * Runs the main window's opening step on the window reached through Window1(). When the waypoint
 * menu has no rows, the Send button is greyed, disabled and its caption dimmed. The port menu is
 * then filled with one row per serial port, and the preferred port is chosen.
 */
#include <QComboBox>
#include <QSignalBlocker>

#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "platform/label_color.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "shell/pictures.h"
#include "shell/shell_state.h"
#include "shell/window1.h"

namespace vesk {

void Window1Class::Event_Open() {
  Window1Class& window = Window1();
  if (window.PopupMenu2->count() == 0) {
    window.Canvas1->SetBackdrop(Buttondisabled());
    window.Canvas1->setEnabled(false);
    window.Canvas1->Refresh();
    SetTextColor(*window.Label2, DisabledTextColor());
  }

  PortCount = SerialPortCount();
  // Rows are added without running the menu's change handler; the preferred
  // port, when listed, is chosen afterwards.
  {
    QSignalBlocker quiet(window.PopupMenu1);
    for (int32_t i = 0; i < PortCount; ++i) {
      auto port = SerialPortAt(i);
      window.PopupMenu1->addItem(port ? ToScreenText(port->Name) : QString());
    }
    window.PopupMenu1->setCurrentIndex(-1);
  }
  // Out-of-range preferences are ignored: PreferencePort 3 with two ports leaves no row chosen, as
  // does a negative one.
  if (PreferencePort >= 0 && PreferencePort < PortCount) window.PopupMenu1->setCurrentIndex(PreferencePort);
}

}  // namespace vesk
