// The main window's events and its File > Save As command.
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "documents/document_file.h"
#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "platform/serial.h"
#include "platform/session_claim.h"
#include "platform/text.h"
#include "records/module_state.h"
#include "shell/app_commands.h"
#include "shell/file_export.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"
#include "shell/shell_state.h"
#include "shell/window1.h"

namespace vesk {

void Window1Class::Event_Open() {
  if (!ChosenKindHasRecords()) SetSendAvailable(false);

  PortCount = SerialPortCount();
  // Rows are added without running the menu's change handler; the preferred
  // port, when listed, is chosen afterwards.
  {
    QSignalBlocker quiet(PopupMenu1);
    for (int32_t i = 0; i < PortCount; ++i) {
      auto port = SerialPortAt(i);
      PopupMenu1->addItem(port ? ToScreenText(port->Name) : QString());
    }
    PopupMenu1->setCurrentIndex(-1);
  }
  if (PreferencePort >= 0 && PreferencePort < PortCount) PopupMenu1->setCurrentIndex(PreferencePort);
}

void Window1Class::Event_EnableMenuItems() {
  if (MenuItem* saveAs = FindMenuItem("FileSaveAs")) saveAs->setEnabled(ChangeFlag);
  FileExport().setEnabled(Window1_FileExport_Enabled());
}

// The Send button's caption follows its face here too: the three always agree.
// A picture button with the keyboard focus loses it when disabled; it gets it
// back when the window is active again.
void Window1Class::Event_Deactivate() {
  if (QWidget* focused = focusWidget(); focused == Canvas1 || focused == Canvas2) focusedButton_ = focused;
  SetSendAvailable(false);
  Canvas2->SetBackdrop(Buttondisabled());
  Canvas2->setEnabled(false);
  Canvas2->Refresh();
}

// Send is judged by the chosen record kind, as everywhere, so that coming
// back to the window does not grey out a document of routes alone.
void Window1Class::Event_Activate() {
  JudgeSend();
  Canvas2->SetBackdrop(Buttonblueup());
  Canvas2->setEnabled(true);
  Canvas2->Refresh();
  if (focusedButton_ && focusedButton_->isEnabled()) focusedButton_->setFocus();
  focusedButton_ = nullptr;
}

void Window1Class::Event_Moved() {
  PreferenceLeft = std::max(Left(), 0);
  PreferenceTop = Top();
}

void Window1Class::Event_Resized() {
  PreferenceWidth = Width();
  PreferenceHeight = Height();
}

bool Window1Class::Event_KeyDown(int key) {
  if (key == Qt::Key_Escape) {
    Label5->setText(ToScreenText(StatusText));
    repaint();
  }
  return false;
}

bool Window1Class::Event_CancelClose(bool) {
  if (ChangeFlag && Save_Changes_Prompt()) return true;
  // A later start was told that its documents are taken, also while the
  // question was open: the close gives way to them. The changes are saved or
  // given up by now.
  if (!Handed_Over_Documents_Waiting()) return false;
  ChangeFlag = false;
  return true;
}

// Closing the main window ends the run: no later start is told from here on
// that its documents were taken.
void Window1Class::Event_Close() {
  StopHandOvers();
  QCoreApplication::quit();
}

bool Window1Class::_FileSaveAs_Action() {
  if (!Save_File()) ChangeFlag = false;
  return true;
}

void Window1Class::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow())
    Event_Activate();
  else
    Event_Deactivate();
}

void Window1Class::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  Event_Moved();
}

void Window1Class::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Event_Resized();
}

void Window1Class::keyPressEvent(QKeyEvent* event) {
  if (!Event_KeyDown(event->key())) QMainWindow::keyPressEvent(event);
}

void Window1Class::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose(false)) {
    event->ignore();
    return;
  }
  event->accept();
  Event_Close();
}

}  // namespace vesk
