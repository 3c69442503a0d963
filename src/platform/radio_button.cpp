#include "platform/radio_button.h"

namespace vesk {

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (Action) Action();
  });
}

// Qt runs this for every setChecked from code, whether it switches or not,
// and never for a click, which comes through clicked above.
void RadioButton::checkStateSet() {
  QRadioButton::checkStateSet();
  if (isChecked() && Action) Action();
}

}  // namespace vesk
