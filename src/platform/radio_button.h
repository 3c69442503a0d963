#pragma once
// A radio button whose Action runs whenever it is switched on: by the user's
// click (also on the one already on), by code setting it on, and by a click
// made from code; once for each. Of the buttons of one group (the auto-
// exclusive buttons of one parent) Tab stops only at the one that is on, so
// that Space there cannot change the choice; the arrow keys move the choice.
#include <QRadioButton>
#include <functional>

namespace vesk {

class RadioButton : public QRadioButton {
 public:
  explicit RadioButton(const QString& caption, QWidget* parent = nullptr);

  std::function<void()> Action;

 protected:
  void checkStateSet() override;
  void nextCheckState() override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void tabStopAtChoice();

  bool clicking_ = false;
};

}  // namespace vesk
