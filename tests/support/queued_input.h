#pragma once
// Input as the desktop delivers it: put in the window system's queue, where
// it waits until the event loop next takes user input, instead of being sent
// to the widget at once as QTest does.
#include <QPoint>
#include <Qt>

class QWidget;

namespace vesk::test {

// A left-button press and release at the middle of the widget (or at).
void QueueClick(QWidget& widget);
void QueueClick(QWidget& widget, QPoint at);
// A press of the key with its text and modifiers, and its release with the
// modifiers, for the widget's window, or for the open popup that holds the
// keyboard.
void QueueKey(QWidget& widget, int key, const char* text = "", Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key typed with a modifier as a person types it: the modifier key (Alt,
// Ctrl or Shift) pressed, then the key pressed and released, then the
// modifier released.
void QueueChord(QWidget& widget, Qt::KeyboardModifier modifier, int key, const char* text);

}  // namespace vesk::test
