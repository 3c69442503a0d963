/*
 * Queues mouse and key events through QWindowSystemInterface, so they reach widgets only when the
 * event loop processes them, as real desktop input does. Clicks always go to the widget's
 * top-level window; key events go to the window that keyboardWindow picks, which is an open
 * popup's window when there is one.
 */
#include "support/queued_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace vesk::test {

namespace {

// An open popup (a menu, a list) holds the keyboard: the window system sends
// the keys to it, whatever window they were typed at.
QWindow* keyboardWindow(QWidget& widget) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
  return widget.window()->windowHandle();
}

}  // namespace

void QueueClick(QWidget& widget) { QueueClick(widget, widget.rect().center()); }

void QueueClick(QWidget& widget, QPoint at) {
  QWindow* window = widget.window()->windowHandle();
  // The point is mapped into the top-level window, not the widget, since the event is addressed to
  // that window's handle.
  const QPointF local = widget.mapTo(widget.window(), at);
  const QPointF global = widget.mapToGlobal(at);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                           QEvent::MouseButtonPress);
  // The release has no buttons held but names LeftButton as the one that changed.
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                           QEvent::MouseButtonRelease);
}

void QueueKey(QWidget& widget, int key, const char* text, Qt::KeyboardModifiers modifiers) {
  QWindow* window = keyboardWindow(widget);
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString::fromUtf8(text));
  // Released with the modifiers, so that no key seems held for what comes next.
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString::fromUtf8(text));
}

void QueueChord(QWidget& widget, Qt::KeyboardModifier modifier, int key, const char* text) {
  QWindow* window = keyboardWindow(widget);
  // Any modifier other than Alt or Control is typed as Shift.
  const int modifierKey = modifier == Qt::AltModifier       ? Qt::Key_Alt
                          : modifier == Qt::ControlModifier ? Qt::Key_Control
                                                            : Qt::Key_Shift;
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, modifierKey, modifier);
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifier, QString::fromUtf8(text));
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, modifier, QString::fromUtf8(text));
  // The modifier key is released with no modifiers, as none is held after it.
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, modifierKey, Qt::NoModifier);
}

}  // namespace vesk::test
