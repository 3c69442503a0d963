#include "platform/keyboard.h"

#include <QGuiApplication>

namespace vesk {

namespace {
std::function<Qt::KeyboardModifiers()>& source() {
  static std::function<Qt::KeyboardModifiers()> s;
  return s;
}

// The keys that came with the input event being handled (the click or key
// that chose a menu item), not the keyboard's state now: on a slow machine
// the key may be up before the click is handled.
Qt::KeyboardModifiers modifiers() {
  if (source()) return source()();
  return QGuiApplication::keyboardModifiers();
}
}  // namespace

bool CommandKeyDown() { return modifiers().testFlag(Qt::ControlModifier); }

bool ControlKeyDown() {
#ifdef Q_OS_MACOS
  return modifiers().testFlag(Qt::MetaModifier);
#else
  return modifiers().testFlag(Qt::ShiftModifier);
#endif
}

void SetKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> s) { source() = std::move(s); }

}  // namespace vesk
