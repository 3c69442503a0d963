#include "documents/preference_codec.h"

#include <QDomDocument>
#include <QXmlStreamWriter>
#include <cstdio>
#include <optional>
#include <string>

#include "documents/preference_defaults.h"
#include "platform/text.h"

namespace vesk {

namespace {

// The text of a node's first child, when that child is text.
std::optional<std::string> firstText(const QDomNode& node) {
  const QDomNode child = node.firstChild();
  if (child.isNull() || !(child.isText() || child.isCDATASection())) return std::nullopt;
  return FromScreenText(child.nodeValue());
}

// Entries stop at the first element without text, and then none are kept.
void readRecentFiles(const QDomNode& array, std::vector<std::string>& recent) {
  const QDomNodeList children = array.childNodes();
  recent.assign(static_cast<std::size_t>(children.count()), std::string());
  for (int i = 0; i < children.count(); ++i) {
    std::optional<std::string> path = firstText(children.at(i));
    if (!path) {
      recent.clear();
      break;
    }
    recent[static_cast<std::size_t>(i)] = std::move(*path);
  }
}

}  // namespace

PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values) {
  QDomDocument document;
  if (!document.setContent(bytes)) return PreferenceReading::Failed;
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("plist") || root.firstChild().nodeName() != QLatin1String("dict"))
    return PreferenceReading::WriteAnew;
  // A refused value keeps its default and the walk goes on: one bad setting
  // costs no other. The file is then written anew.
  bool refused = false;
  QDomNode node = root.firstChild().firstChild();
  while (!node.isNull()) {
    if (node.nodeName() != QLatin1String("key")) {
      node = node.nextSibling();
      continue;
    }
    const std::optional<std::string> key = firstText(node);
    if (!key) return PreferenceReading::Failed;
    const QDomNode value = node.nextSibling();
    std::string text;
    if (*key == "DocumentFolder" || *key == "Port" || *key == "PositionFormat" || *key == "Units" ||
        *key == "WaitTime" || *key == "Window") {
      std::optional<std::string> stored = value.isNull() ? std::nullopt : firstText(value);
      if (!stored) return PreferenceReading::Failed;
      text = std::move(*stored);
    } else if (*key == "PlusMinus") {
      if (value.isNull()) return PreferenceReading::Failed;
      text = value.nodeName() == QLatin1String("true") ? "True" : "False";
    } else if (*key == "RecentFiles") {
      if (value.isNull()) return PreferenceReading::Failed;
      readRecentFiles(value, values.RecentFiles);
    }
    if (TakePreference(values, *key, text)) refused = true;
    node = value.isNull() ? value : value.nextSibling();
  }
  return refused ? PreferenceReading::WriteAnew : PreferenceReading::Read;
}

// Lines end with CR; a line is a key, a colon and the rest as its value.
// Reading stops at the first line that does not fit; what was taken stays. A
// refused value keeps its default and the reading goes on, as in the list.
PreferenceReading ReadPreferenceText(const QByteArray& bytes, PreferenceValues& values) {
  const std::string text = bytes.toStdString();
  std::size_t at = 0;
  auto nextLine = [&]() -> std::optional<std::string> {
    const std::size_t cr = text.find('\r', at);
    if (cr == std::string::npos) return std::nullopt;
    std::string line = text.substr(at, cr - at);
    at = cr + 1;
    return line;
  };
  while (at < text.size()) {
    const std::optional<std::string> line = nextLine();
    if (!line) break;
    const std::size_t colon = line->find(':');
    if (colon == std::string::npos) break;
    std::string key = line->substr(0, colon);
    std::string value = line->substr(colon + 1);
    if (key == "RecentFileCount") {
      if (value.size() != 1 || value[0] < '0' || value[0] > '8') break;
      const std::size_t count = static_cast<std::size_t>(value[0] - '0');
      values.RecentFiles.clear();
      while (values.RecentFiles.size() < count) {
        std::optional<std::string> path = nextLine();
        if (!path) break;
        values.RecentFiles.push_back(std::move(*path));
      }
      if (values.RecentFiles.size() != count) break;
      continue;
    }
    if (key == "Cardinal") {
      key = "PlusMinus";
      value = value == "NSEW" ? "False" : "True";
    } else if (key == "Coord") {
      key = "PositionFormat";
    } else if (key == "Distance") {
      key = "Units";
    }
    TakePreference(values, key, value);
  }
  return PreferenceReading::WriteAnew;
}

namespace {

QString padded(int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return QString::fromLatin1(digits);
}

// A reader turns a CR written as it is into LF; written as a reference it
// comes back unchanged.
void writeString(QXmlStreamWriter& w, const char* element, const QString& value) {
  w.writeStartElement(QString::fromLatin1(element));
  const QStringList pieces = value.split(QLatin1Char('\r'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) w.writeEntityReference(QStringLiteral("#13"));
    w.writeCharacters(pieces[i]);
  }
  w.writeEndElement();
}

// The text of a path when the file gives it back unchanged: valid UTF-8 (other
// bytes would come back as other characters), no character XML 1.0 has no
// form for (a control character other than tab, LF and CR, U+FFFE, U+FFFF),
// and not blanks alone, which a reader drops. Any other path is left out:
// changed, it would name another file.
std::optional<QString> heldText(const std::string& path) {
  const QString text = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  if (text.toUtf8() != QByteArray::fromRawData(path.data(), static_cast<qsizetype>(path.size())))
    return std::nullopt;
  bool blank = true;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool xmlBlank = u == ' ' || u == '\t' || u == '\n' || u == '\r';
    if ((u < 0x20 && !xmlBlank) || u == 0xFFFE || u == 0xFFFF) return std::nullopt;
    blank = blank && xmlBlank;
  }
  if (blank) return std::nullopt;
  return text;
}

}  // namespace

QByteArray PreferenceListBytes(const PreferenceValues& values) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(-1);
  w.writeStartDocument();
  w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  w.writeStartElement(QStringLiteral("plist"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  w.writeStartElement(QStringLiteral("dict"));
  auto pair = [&](const char* key, const char* element, const QString& value) {
    w.writeTextElement(QStringLiteral("key"), QString::fromLatin1(key));
    writeString(w, element, value);
  };
  if (const std::optional<QString> folder = heldText(values.DocumentFolder))
    pair("DocumentFolder", "string", *folder);
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("PlusMinus"));
  w.writeEmptyElement(values.PlusMinus ? QStringLiteral("true") : QStringLiteral("false"));
  pair("Port", "integer", QString::number(values.Port));
  pair("PositionFormat", "string", ToScreenText(values.PositionFormat));
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("RecentFiles"));
  w.writeStartElement(QStringLiteral("array"));
  for (const std::string& path : values.RecentFiles)
    if (const std::optional<QString> text = heldText(path)) writeString(w, "string", *text);
  w.writeEndElement();
  pair("Units", "string", ToScreenText(values.Units));
  pair("WaitTime", "integer", QString::number(values.WaitTime));
  pair("Window", "string",
       padded(values.Left) + padded(values.Top) + padded(values.Width) + padded(values.Height));
  w.writeEndDocument();
  return out;
}

}  // namespace vesk
