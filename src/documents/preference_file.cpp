#include "documents/preference_file.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "documents/preference_defaults.h"
#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "platform/text.h"
#include "records/show_message.h"

namespace vesk {

namespace {

namespace fs = std::filesystem;

// Older names of the same file, in the order they are looked for.
constexpr const char* kOlderNames[] = {".com.fendaro.Vesk.plist", "com.fendaro.Vesk.plist",
                                       "net.pelloran.Vesk.plist"};
constexpr const char* kTextFormName = "Vesk.txt";
constexpr const char* kNoFolderMessage = "Vesk is unable to access the Preferences folder.";

enum class Presence { Missing, Present, Unreachable };

// Unreachable: the folder cannot be searched, so nothing is known of the name.
Presence presence(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) return Presence::Missing;
  return ec ? Presence::Unreachable : Presence::Present;
}

fs::path toPath(const std::string& bytes) { return fs::path(bytes); }
std::string nameOf(const fs::path& file) { return file.filename().string(); }

std::optional<QByteArray> readWhole(const fs::path& file) {
  QFile in(QFile::decodeName(QByteArray::fromStdString(file.string())));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

enum class Outcome { Read, WriteAnew, Failed };

// The text of a node's first child, when that child is text.
std::optional<std::string> firstText(const QDomNode& node) {
  const QDomNode child = node.firstChild();
  if (child.isNull() || !(child.isText() || child.isCDATASection())) return std::nullopt;
  return FromScreenText(child.nodeValue());
}

// Entries stop at the first element without text, and then none are kept.
void readRecentFiles(const QDomNode& array) {
  const QDomNodeList children = array.childNodes();
  RecentFileArray.assign(static_cast<std::size_t>(children.count()), std::string());
  for (int i = 0; i < children.count(); ++i) {
    std::optional<std::string> path = firstText(children.at(i));
    if (!path) {
      RecentFileArray.clear();
      break;
    }
    RecentFileArray[static_cast<std::size_t>(i)] = std::move(*path);
  }
  Update_Recent_File_Menu();
}

Outcome readPropertyList(const QByteArray& bytes) {
  QDomDocument document;
  if (!document.setContent(bytes)) return Outcome::Failed;
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("plist") || root.firstChild().nodeName() != QLatin1String("dict"))
    return Outcome::WriteAnew;
  QDomNode node = root.firstChild().firstChild();
  while (!node.isNull()) {
    if (node.nodeName() != QLatin1String("key")) {
      node = node.nextSibling();
      continue;
    }
    const std::optional<std::string> key = firstText(node);
    if (!key) return Outcome::Failed;
    const QDomNode value = node.nextSibling();
    std::string text;
    if (*key == "DocumentFolder" || *key == "Port" || *key == "PositionFormat" || *key == "Units" ||
        *key == "WaitTime" || *key == "Window") {
      std::optional<std::string> stored = value.isNull() ? std::nullopt : firstText(value);
      if (!stored) return Outcome::Failed;
      text = std::move(*stored);
    } else if (*key == "PlusMinus") {
      if (value.isNull()) return Outcome::Failed;
      text = value.nodeName() == QLatin1String("true") ? "True" : "False";
    } else if (*key == "RecentFiles") {
      if (value.isNull()) return Outcome::Failed;
      readRecentFiles(value);
    }
    if (Set_Preference(*key, text)) return Outcome::WriteAnew;
    node = value.isNull() ? value : value.nextSibling();
  }
  return Outcome::Read;
}

// Lines end with CR; a line is a key, a colon and the rest as its value.
// Reading stops at the first line that does not fit; what was taken stays.
Outcome readTextForm(const QByteArray& bytes) {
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
      RecentFileArray.clear();
      while (RecentFileArray.size() < count) {
        std::optional<std::string> path = nextLine();
        if (!path) break;
        RecentFileArray.push_back(std::move(*path));
      }
      if (RecentFileArray.size() != count) break;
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
    if (Set_Preference(key, value)) break;
  }
  return Outcome::WriteAnew;
}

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

// XML 1.0 has no form for the other control characters (nor for U+FFFE and
// U+FFFF); a path holding one is left out, as any change would name another file.
bool xmlCanHold(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) return false;
  }
  return true;
}

QByteArray propertyList() {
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
  if (const QString folder = ToScreenText(PreferenceDocumentFolder); xmlCanHold(folder))
    pair("DocumentFolder", "string", folder);
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("PlusMinus"));
  w.writeEmptyElement(PreferencePlusMinus ? QStringLiteral("true") : QStringLiteral("false"));
  pair("Port", "integer", QString::number(PreferencePort));
  pair("PositionFormat", "string", ToScreenText(PreferencePositionFormat));
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("RecentFiles"));
  w.writeStartElement(QStringLiteral("array"));
  for (const std::string& path : RecentFileArray)
    if (const QString text = ToScreenText(path); xmlCanHold(text)) writeString(w, "string", text);
  w.writeEndElement();
  pair("Units", "string", ToScreenText(PreferenceUnits));
  pair("WaitTime", "integer", QString::number(PreferenceWaitTime));
  pair("Window", "string",
       padded(PreferenceLeft) + padded(PreferenceTop) + padded(PreferenceWidth) + padded(PreferenceHeight));
  w.writeEndDocument();
  return out;
}

// The new file is written whole beside the old one and then renamed over
// it, so a failed write leaves the old file as it was.
bool writeFile() {
  const std::optional<std::string> folder = Preferences_Folder_Path();
  const fs::path file = folder ? toPath(*folder + kPreferenceFileName) : fs::path();
  if (!folder || presence(file) == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return false;
  }
  const QByteArray bytes = propertyList();
  QSaveFile out(QFile::decodeName(QByteArray::fromStdString(file.string())));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    Show_Message(std::string("An error occurred while writing ") + kPreferenceFileName + ".");
    return false;
  }
  return true;
}

// The file read is replaced by the preference file; a file of another name
// goes only once its replacement is written.
void writeAnew(const fs::path& read) {
  if (writeFile() && nameOf(read) != kPreferenceFileName) {
    std::error_code ec;
    fs::remove(read, ec);
  }
  Update_Recent_File_Menu();
}

void readFile(const fs::path& file, bool textForm) {
  const std::optional<QByteArray> bytes = readWhole(file);
  const Outcome outcome = !bytes ? Outcome::Failed : textForm ? readTextForm(*bytes) : readPropertyList(*bytes);
  if (outcome == Outcome::Failed)
    Show_Message("An error occurred while reading " + nameOf(file) + ".");
  else if (outcome == Outcome::WriteAnew)
    writeAnew(file);
}

}  // namespace

std::optional<std::string> Preferences_Folder_Path() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (location.isEmpty() || !QDir().mkpath(location) || !QFileInfo(location).isDir()) return std::nullopt;
  std::string path = QFile::encodeName(QFileInfo(location).absoluteFilePath()).toStdString();
  if (path.back() != '/') path += '/';
  return path;
}

void Get_Preferences() {
  Set_Preference_Defaults();
  const std::optional<std::string> folder = Preferences_Folder_Path();
  if (!folder) {
    Show_Message(kNoFolderMessage);
    return;
  }
  auto look = [&](const char* name) {
    const fs::path file = toPath(*folder + name);
    return std::pair{file, presence(file)};
  };

  auto [current, state] = look(kPreferenceFileName);
  if (state == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return;
  }
  if (state == Presence::Present) return readFile(current, false);

  for (const char* older : kOlderNames) {
    auto [file, found] = look(older);
    if (found == Presence::Unreachable) {
      Show_Message(kNoFolderMessage);
      return;
    }
    if (found == Presence::Missing) continue;
    // Taken over under the current name; when the rename leaves it where it
    // was, it is read under its own name rather than looked for again.
    std::error_code ec;
    fs::rename(file, current, ec);
    return readFile(presence(current) == Presence::Present ? current : file, false);
  }

  auto [text, textFound] = look(kTextFormName);
  if (textFound == Presence::Unreachable) {
    Show_Message(kNoFolderMessage);
    return;
  }
  if (textFound == Presence::Present) return readFile(text, true);

  Save_Preferences();
  Update_Recent_File_Menu();
}

void Save_Preferences() {
  // Before start-up has filled the globals there is nothing to keep.
  if (!Preference_Defaults_Set()) return;
  writeFile();
}

}  // namespace vesk
