#pragma once
#include <QString>
#include <string>

namespace vesk {

// Byte strings become screen text as UTF-8 when they are valid UTF-8 (paths,
// typed text), else byte for byte as Latin-1 (receiver text), so no byte is
// lost either way.
QString ToScreenText(const std::string& bytes);

// Screen text (a typed or chosen name) back to the program's bytes, UTF-8.
std::string FromScreenText(const QString& text);

// Display form of a message: CR LF and lone CR become line breaks.
QString ToDisplayLines(const std::string& bytes);

}  // namespace vesk
