/*
 * Converts byte strings to Qt screen text and back: valid UTF-8 decodes as UTF-8, anything else as
 * Latin-1, and screen text returns as UTF-8.
 */
#include "platform/text.h"

#include <QStringDecoder>

namespace vesk {

QString ToScreenText(const std::string& bytes) {
  // Stateless, so each call starts fresh; one invalid sequence sets hasError and the whole string
  // is read as Latin-1.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string FromScreenText(const QString& text) { return text.toUtf8().toStdString(); }

QString ToDisplayLines(const std::string& bytes) {
  QString text = ToScreenText(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Runs after the CR LF pass, so a pair becomes one break, not two.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace vesk
