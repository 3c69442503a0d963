#pragma once
// The main window: the port menu, the record-kind choice with the waypoint
// and route menus, the Send and Receive picture buttons, the progress caption
// and bar, the status line and the serial line.
#include <QMainWindow>

#include "platform/serial.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace vesk {

class Canvas;

class Window1Class : public QMainWindow {
  Q_OBJECT

 public:
  Window1Class();
  ~Window1Class() override;

  // Controls, in the order they are created.
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label5 = nullptr;  // the status line
  QLabel* Label1 = nullptr;
  QComboBox* PopupMenu1 = nullptr;  // ports
  QRadioButton* RadioButton1 = nullptr;
  QComboBox* PopupMenu2 = nullptr;  // waypoints; row tag: index in WaypointArray
  QRadioButton* RadioButton2 = nullptr;
  QComboBox* PopupMenu3 = nullptr;  // routes; row tag: header row in RouteArray
  QRadioButton* RadioButton3 = nullptr;
  Serial Serial1;
  Canvas* Canvas1 = nullptr;  // Send
  QLabel* Label2 = nullptr;
  Canvas* Canvas2 = nullptr;  // Receive
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;  // progress caption
  QProgressBar* ProgressBar1 = nullptr;

  // The serial line's data-arrival handler (the packet layer).
  void Serial1_DataAvailable();

 private:
  void CreateControls();
};

// The main window, created on first use.
Window1Class& Window1();
// Whether the main window exists now.
bool Window1Exists();
// Closes and destroys the main window.
void DestroyWindow1();

}  // namespace vesk
