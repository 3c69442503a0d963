#pragma once
// The about window: the backdrop picture with the version line on it.
#include <QWidget>
#include <cstdint>

class QLabel;

namespace vesk {

class AboutWindowClass : public QWidget {
  Q_OBJECT

 public:
  // Creates the window with its properties and control and runs its open
  // event.
  AboutWindowClass();
  ~AboutWindowClass() override;

  QLabel* Label1 = nullptr;  // the version line

  // The position of the window's content in screen coordinates.
  int32_t Left() const;
  int32_t Top() const;
  void SetLeft(int32_t left);
  void SetTop(int32_t top);

  void Layout();
  void CreateControls();
  void _CreateControls0();
  void Event_Open();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The about window, created when none is open.
AboutWindowClass& AboutWindow();
bool AboutWindowExists();
// Closes and destroys the about window when one is open.
void DestroyAboutWindow();

}  // namespace vesk
