#include "platform/radio_button.h"

#include <QList>
#include <algorithm>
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
  tabStopAtChoice();
  if (std::exchange(clicking_, false)) return;
  if (isChecked() && Action) Action();
}

// Qt gives the Tab stop to the group's button that last had the focus, and
// at first to every button; it goes back to the chosen one here.
void RadioButton::focusInEvent(QFocusEvent* event) {
  QRadioButton::focusInEvent(event);
  tabStopAtChoice();
}

// Switching a button on switches the one before it off afterwards, which
// comes here again, so the stop ends at the button that stays on. While none
// is on, every button keeps its stop.
void RadioButton::tabStopAtChoice() {
  if (!autoExclusive() || !parentWidget()) return;
  const QList<RadioButton*> group = parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly);
  const bool chosen = std::any_of(group.begin(), group.end(),
                                  [](RadioButton* b) { return b->autoExclusive() && b->isChecked(); });
  for (RadioButton* b : group) {
    if (!b->autoExclusive()) continue;
    const bool stop = !chosen || b->isChecked();
    b->setFocusPolicy(static_cast<Qt::FocusPolicy>(stop ? b->focusPolicy() | Qt::TabFocus
                                                        : b->focusPolicy() & ~Qt::TabFocus));
  }
}

}  // namespace vesk
