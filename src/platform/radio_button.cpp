#include "platform/radio_button.h"

#include <utility>

namespace vesk {

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    clicking_ = false;
    if (Action) Action();
  });
}

// A click switches the button through here and then reports clicked, where
// its Action runs. A click on the button that is on switches nothing, so
// nothing is marked that no switch would clear.
void RadioButton::nextCheckState() {
  clicking_ = !isChecked();
  QRadioButton::nextCheckState();
}

// Qt runs this for every setChecked from code, whether it switches or not,
// and for the switch of a click made from code (click()), which reports
// clicked afterwards.
void RadioButton::checkStateSet() {
  QRadioButton::checkStateSet();
  if (std::exchange(clicking_, false)) return;
  if (isChecked() && Action) Action();
}

}  // namespace vesk
