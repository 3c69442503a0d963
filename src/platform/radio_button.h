#pragma once
// A radio button whose Action runs whenever it is switched on: by the user's
// click (also on the one already on) and by code setting it on.
#include <QRadioButton>
#include <functional>

namespace vesk {

class RadioButton : public QRadioButton {
 public:
  explicit RadioButton(const QString& caption, QWidget* parent = nullptr);

  std::function<void()> Action;

 protected:
  void checkStateSet() override;
};

}  // namespace vesk
