#pragma once
#include <string>

namespace vesk {

// Tells the user of a failure or a notice: a modal alert with the caution
// icon, the text and one "Close" button; returns when it is closed.
void Show_Message(const std::string& text);

}  // namespace vesk
