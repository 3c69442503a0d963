// The main window's port choice, record-kind choice and status-line click.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "documents/preference_state.h"
#include "documents/status_line.h"
#include "platform/canvas.h"
#include "platform/label_color.h"
#include "platform/text.h"
#include "shell/pictures.h"
#include "shell/window1.h"

namespace vesk {

bool Window1Class::Label5_MouseDown(int32_t, int32_t) {
  Label5->setText(ToScreenText(StatusText));
  repaint();
  return false;
}

void Window1Class::PopupMenu1_Change() { PreferencePort = PopupMenu1->currentIndex(); }

// The one place that sets the Send button's face, enabled state and caption
// colour, so that the three always agree.
void Window1Class::showSendButton(Picture* face, bool available) {
  Canvas1->SetBackdrop(face);
  // Disabled with the focus, the button would hand it to the next in the
  // chain, Receive, where an Enter would start a download nobody asked for.
  if (!available && focusWidget() == Canvas1) Canvas1->clearFocus();
  Canvas1->setEnabled(available);
  Canvas1->Refresh();
  SetTextColor(*Label2, available ? QColor(0, 0, 0) : DisabledTextColor());
}

void Window1Class::SetSendAvailable(bool available) {
  showSendButton(available ? Buttongreenup() : Buttondisabled(), available);
}

bool Window1Class::ChosenKindHasRecords() const {
  if (RadioButton1->isChecked()) return PopupMenu2->count() > 0;
  if (RadioButton2->isChecked()) return PopupMenu3->count() > 0;
  if (RadioButton3->isChecked()) return PopupMenu2->count() > 0 || PopupMenu3->count() > 0;
  return false;
}

void Window1Class::JudgeSend() { SetSendAvailable(ChosenKindHasRecords()); }

void Window1Class::chooseRecordKind(QRadioButton* chosen, const char* statusKind) {
  for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
    if (button != chosen) button->setChecked(false);
  if (!ChosenKindHasRecords()) {
    SetSendAvailable(false);
    Label5->setText(QString());
    return;
  }
  SetSendAvailable(true);
  Set_StatusText(statusKind);
  Label5->setText(ToScreenText(StatusText));
}

void Window1Class::RadioButton1_Action() { chooseRecordKind(RadioButton1, "Position"); }
void Window1Class::RadioButton2_Action() { chooseRecordKind(RadioButton2, "Distance"); }
void Window1Class::RadioButton3_Action() { chooseRecordKind(RadioButton3, "RecordCount"); }

void Window1Class::PopupMenu2_Change() {
  if (PopupMenu2->count() == 0 || !RadioButton1->isChecked()) return;
  Set_StatusText("Position");
  Label5->setText(ToScreenText(StatusText));
}

void Window1Class::PopupMenu3_Change() {
  if (PopupMenu3->count() == 0 || !RadioButton2->isChecked()) return;
  Set_StatusText("Distance");
  Label5->setText(ToScreenText(StatusText));
}

}  // namespace vesk
