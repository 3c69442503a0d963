#pragma once
// The preferences window: position notation, units, document folder and wait
// time. Every change takes effect at once; closing after a change writes the
// preference file.
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "shell/menu_bar.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;

namespace vesk {

// A label that answers a press like a button.
class PressLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  std::function<bool(int32_t x, int32_t y)> MouseDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class PreferencesWindowClass : public QWidget, public MenuEnablingWindow {
  Q_OBJECT

 public:
  PreferencesWindowClass();
  ~PreferencesWindowClass() override;

  QLabel* Label5 = nullptr;  // the wait time in ticks
  QPushButton* BevelButton1 = nullptr;
  PressLabel* Label6 = nullptr;  // "-"
  QSlider* Slider1 = nullptr;
  PressLabel* Label7 = nullptr;  // "+"
  QLabel* Label4 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;  // the document folder
  QLabel* Label1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QComboBox* PopupMenu1 = nullptr;  // position notation
  QComboBox* PopupMenu2 = nullptr;  // units

  void Layout();
  void CreateControls();
  void _CreateControls0();

  void BevelButton1_Action();
  bool Label6_MouseDown(int32_t x, int32_t y);
  void Slider1_ValueChanged();
  bool Label7_MouseDown(int32_t x, int32_t y);
  void CheckBox1_Action();
  void PopupMenu1_Change();
  void PopupMenu2_Change();

  void Event_Moved();
  void Event_Open();
  void Event_EnableMenuItems() override;
  void Event_Close();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void stepWaitTime(int32_t step);
  void showWaitTime();
  void refreshStatusLine(bool route);
  // Values set while the window loads its controls are not changes.
  bool loading_ = false;
};

// The preferences window, created and opened on first use.
PreferencesWindowClass& PreferencesWindow();
bool PreferencesWindowExists();
void DestroyPreferencesWindow();

}  // namespace vesk
