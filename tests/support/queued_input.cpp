#include "support/queued_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QString>
#include <QWidget>
#include <QWindow>

namespace vesk::test {

void QueueClick(QWidget& widget) { QueueClick(widget, widget.rect().center()); }

void QueueClick(QWidget& widget, QPoint at) {
  QWindow* window = widget.window()->windowHandle();
  const QPointF local = widget.mapTo(widget.window(), at);
  const QPointF global = widget.mapToGlobal(at);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                           QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                           QEvent::MouseButtonRelease);
}

void QueueKey(QWidget& widget, int key, const char* text, Qt::KeyboardModifiers modifiers) {
  QWindow* window = widget.window()->windowHandle();
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString::fromUtf8(text));
  // Released with the modifiers, so that no key seems held for what comes next.
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString::fromUtf8(text));
}

}  // namespace vesk::test
