/*
 * Records one cursor choice for the whole application and mirrors it onto Qt's override cursor.
 * Wait pushes one override and Standard pops it.
 */
#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vesk {

namespace {
MouseCursor current = MouseCursor::Standard;
}

void SetApplicationCursor(MouseCursor cursor) {
  if (cursor == current) return;  // the override cursor is never stacked
  current = cursor;
  // Without a GUI application the choice is still recorded, so ApplicationCursor still answers,
  // but no cursor changes.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (cursor == MouseCursor::Wait)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

MouseCursor ApplicationCursor() { return current; }

}  // namespace vesk
