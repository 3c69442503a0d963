#include "platform/keyboard.h"

#include <QGuiApplication>

namespace vesk {

namespace {
std::function<Qt::KeyboardModifiers()>& source() {
  static std::function<Qt::KeyboardModifiers()> s;
  return s;
}

Qt::KeyboardModifiers modifiers() {
  if (source()) return source()();
  return QGuiApplication::queryKeyboardModifiers();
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
