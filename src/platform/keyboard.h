#pragma once
#include <Qt>
#include <QtGlobal>
#include <functional>

namespace vesk {

// The Command key is Ctrl; the Control key is Meta on a Mac and Shift
// elsewhere: desktops keep the Super key for themselves, window managers take
// Alt with a click, and Alt closes an open menu, while Shift survives choosing
// a menu item by mouse and by keyboard. Both answer for the click or key
// being handled, as it came from the desktop.
bool CommandKeyDown();
bool ControlKeyDown();

// Test seam: replaces the modifiers of the event being handled; an empty
// function restores the real ones.
void SetKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> source);

}  // namespace vesk
