#pragma once
// The main window: the port menu, the record-kind choice with the waypoint
// and route menus, the Send and Receive picture buttons, the progress caption
// and bar, the status line and the serial line.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>

#include "platform/serial.h"
#include "shell/menu_bar.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace vesk {

class Canvas;
class Picture;

class Window1Class : public QMainWindow, public MenuEnablingWindow {
  Q_OBJECT

 public:
  // Creates the window with its menu bar, properties and controls, and binds
  // its menu handlers. The open event is run by the start-up, after the
  // application's.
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

  // The window's rectangle is that of its content, below the menu bar that
  // this system puts into the window, in screen coordinates.
  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const;
  int32_t Height() const;
  void SetLeft(int32_t left);
  void SetTop(int32_t top);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  // Once the window manager has framed the shown window, moves it where its
  // whole frame, title bar included, lies inside the screen's available area
  // (the rectangle above stays the content's).
  void KeepFrameOnScreen();

  void Layout();
  void CreateControls();
  void _CreateControls0();
  void AddMenuHandlers();

  // The serial line's data-arrival handler (the packet layer).
  void Serial1_DataAvailable();

  // Port choice, record-kind choice and the status line (window1_choices.cpp).
  bool Label5_MouseDown(int32_t x, int32_t y);
  void PopupMenu1_Change();
  void RadioButton1_Action();
  void RadioButton2_Action();
  void RadioButton3_Action();
  void PopupMenu2_Change();
  void PopupMenu3_Change();

  // The picture buttons: Send and Receive (send_receive.cpp).
  bool Canvas1_MouseDown(int32_t x, int32_t y);
  void Canvas1_MouseUp(int32_t x, int32_t y);
  bool Canvas2_MouseDown(int32_t x, int32_t y);
  void Canvas2_MouseUp(int32_t x, int32_t y);

  // Window events and the window's menu commands (window1_events.cpp).
  // Opening fills the port menu and judges the Send button.
  void Event_Open();
  void Event_EnableMenuItems() override;
  void Event_Deactivate();
  void Event_Activate();
  void Event_Moved();
  void Event_Resized();
  // Escape puts the standing text back on the status line; always false.
  bool Event_KeyDown(int key);
  // True keeps the window open: the save-changes question was cancelled (or
  // the save failed), or a document a later start handed over waits to be
  // opened.
  bool Event_CancelClose(bool appQuitting);
  // Ends the run; hand-overs stop.
  void Event_Close();
  bool _FileSaveAs_Action();

  // The Send button available (green, enabled, black caption) or not (grey,
  // disabled, caption in the disabled-text colour).
  void SetSendAvailable(bool available);
  // Whether the chosen record kind has something to send or export: its
  // menu has rows; all waypoints and routes asks for either.
  bool ChosenKindHasRecords() const;
  // The Send button available exactly when the chosen kind has records; run
  // at every change of the document and of the record kind.
  void JudgeSend();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int32_t menuBarHeight() const;
  void checkFrame();
  int frameChecksLeft_ = 0;
  void placeContent(int32_t left, int32_t top, int32_t width, int32_t height);
  void followWidth(int32_t width);
  // Switches the other two record-kind buttons off and judges Send.
  void chooseRecordKind(QRadioButton* chosen, const char* statusKind);
  void showSendButton(Picture* face, bool available);

  QPointer<QWidget> focusedButton_;  // a picture button that had the focus when the window went inactive
};

// The main window, created on first use.
Window1Class& Window1();
// Whether the main window exists now.
bool Window1Exists();
// Closes and destroys the main window.
void DestroyWindow1();

}  // namespace vesk
