#include "documents/preference_codec.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <optional>
#include <string>

#include "documents/preference_defaults.h"
#include "platform/text.h"

namespace vesk {

namespace {

// The program writes four levels (plist, dict, array, string), and other
// property-list tools a few more under keys it passes over; a file nested
// deeper than this is no preference file, and is refused after its first
// bytes instead of being walked to its end.
constexpr int kDeepestElement = 64;

// The property list as the reader walks it: elements, and text that is not
// blanks alone. Comments, processing instructions, the document type and
// blanks between elements are passed over wherever they stand.
class ListWalk {
 public:
  enum class Step { Start, End, Text, Finished, Fault };

  explicit ListWalk(QIODevice& in) : xml_(&in) { xml_.setNamespaceProcessing(false); }

  Step NextNode() {
    for (;;) {
      const Step step = next();
      if (step != Step::Text || !blank_) return step;
    }
  }
  // The name of the element that Start gave.
  QStringView Name() const { return xml_.qualifiedName(); }

  // The text of the element that Start gave, up to its first child element;
  // none when that is blanks alone. The element is walked to its end. Fault:
  // the file ended or broke first.
  struct Content {
    bool Fault = false;
    std::optional<std::string> Text;
  };
  Content ElementText() {
    QString text;
    bool held = false, element = false;
    for (;;) {
      switch (next()) {
        case Step::Text:
          if (element) break;
          text += xml_.text();
          held = held || !blank_;
          break;
        case Step::Start:
          element = true;
          if (!SkipElement()) return {true, std::nullopt};
          break;
        case Step::End:
          if (!held) return {};
          return {false, FromScreenText(text)};
        case Step::Finished:
        case Step::Fault:
          return {true, std::nullopt};
      }
    }
  }

  // Passes over the rest of the element that Start gave; false on a fault.
  bool SkipElement() {
    for (int open = 1; open > 0;) {
      switch (next()) {
        case Step::Start:
          ++open;
          break;
        case Step::End:
          --open;
          break;
        case Step::Finished:
        case Step::Fault:
          return false;
        case Step::Text:
          break;
      }
    }
    return true;
  }

  // Whether the rest of the file is sound XML.
  bool ReadToEnd() {
    for (;;) {
      const Step step = next();
      if (step == Step::Finished) return true;
      if (step == Step::Fault) return false;
    }
  }

 private:
  Step next() {
    for (;;) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          if (++depth_ > kDeepestElement) {
            xml_.raiseError(QStringLiteral("nested too deeply"));
            return Step::Fault;
          }
          return Step::Start;
        case QXmlStreamReader::EndElement:
          --depth_;
          return Step::End;
        case QXmlStreamReader::Characters:
          blank_ = xml_.isWhitespace() && !xml_.isCDATA();
          return Step::Text;
        case QXmlStreamReader::EndDocument:
          return Step::Finished;
        case QXmlStreamReader::Invalid:
          return Step::Fault;
        default:
          break;
      }
    }
  }

  QXmlStreamReader xml_;
  int depth_ = 0;
  bool blank_ = false;
};

// The entries of a RecentFiles array, up to its end: at the first one without
// text none are kept. A fault keeps the entries read before it; false then.
bool readRecentFiles(ListWalk& walk, std::vector<std::string>& recent) {
  using Step = ListWalk::Step;
  recent.clear();
  bool emptied = false;
  for (;;) {
    const Step step = walk.NextNode();
    if (step == Step::End) return true;
    if (step == Step::Finished || step == Step::Fault) return false;
    if (step == Step::Start && emptied) {
      if (!walk.SkipElement()) return false;
      continue;
    }
    std::optional<std::string> path;
    if (step == Step::Start) {
      ListWalk::Content entry = walk.ElementText();
      if (entry.Fault) return false;
      path = std::move(entry.Text);
    }
    if (!path) {
      emptied = true;
      recent.clear();
      continue;
    }
    recent.push_back(std::move(*path));
  }
}

bool isTextKey(const std::string& key) {
  return key == "DocumentFolder" || key == "Port" || key == "PositionFormat" || key == "Units" ||
         key == "WaitTime" || key == "Window";
}

// The pairs of the dict that Start gave. Every setting is taken as soon as it
// is read, so a fault keeps what came before it. A refused value keeps its
// default and the walk goes on: one bad setting costs no other.
PreferenceReading readSettings(ListWalk& walk, PreferenceValues& values) {
  using Step = ListWalk::Step;
  bool refused = false;
  for (;;) {
    Step step = walk.NextNode();
    if (step == Step::End) break;
    if (step == Step::Finished || step == Step::Fault) return PreferenceReading::Failed;
    // What stands where a key is expected and is none is passed over.
    if (step == Step::Text) continue;
    if (walk.Name() != QLatin1String("key")) {
      if (!walk.SkipElement()) return PreferenceReading::Failed;
      continue;
    }
    const ListWalk::Content key = walk.ElementText();
    if (!key.Text) return PreferenceReading::Failed;

    // The value is what follows the key, an element or stray text.
    step = walk.NextNode();
    if (step == Step::Finished || step == Step::Fault) return PreferenceReading::Failed;
    const bool dictEnds = step == Step::End;
    std::string text;
    if (isTextKey(*key.Text)) {
      if (step != Step::Start) return PreferenceReading::Failed;
      ListWalk::Content value = walk.ElementText();
      if (!value.Text) return PreferenceReading::Failed;
      text = std::move(*value.Text);
    } else if (*key.Text == "PlusMinus") {
      if (dictEnds) return PreferenceReading::Failed;
      text = step == Step::Start && walk.Name() == QLatin1String("true") ? "True" : "False";
      if (step == Step::Start && !walk.SkipElement()) return PreferenceReading::Failed;
    } else if (*key.Text == "RecentFiles") {
      if (dictEnds) return PreferenceReading::Failed;
      if (step == Step::Text)
        values.RecentFiles.clear();
      else if (!readRecentFiles(walk, values.RecentFiles))
        return PreferenceReading::Failed;
    } else if (step == Step::Start && !walk.SkipElement()) {
      return PreferenceReading::Failed;
    }
    if (TakePreference(values, *key.Text, text)) refused = true;
    if (dictEnds) break;
  }
  return refused ? PreferenceReading::WriteAnew : PreferenceReading::Read;
}

PreferenceReading readList(ListWalk& walk, PreferenceValues& values) {
  using Step = ListWalk::Step;
  Step step = walk.NextNode();
  if (step != Step::Start) return PreferenceReading::Failed;
  if (walk.Name() != QLatin1String("plist")) return PreferenceReading::WriteAnew;
  step = walk.NextNode();
  if (step == Step::Finished || step == Step::Fault) return PreferenceReading::Failed;
  if (step != Step::Start || walk.Name() != QLatin1String("dict")) return PreferenceReading::WriteAnew;
  return readSettings(walk, values);
}

}  // namespace

PreferenceReading ReadPreferenceList(QIODevice& in, PreferenceValues& values) {
  ListWalk walk(in);
  const PreferenceReading reading = readList(walk, values);
  if (reading == PreferenceReading::Failed) return reading;
  // What follows the settings must be sound too.
  return walk.ReadToEnd() ? reading : PreferenceReading::Failed;
}

PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values) {
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  return ReadPreferenceList(in, values);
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
  w.writeDTD(
      QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  w.writeStartElement(QStringLiteral("plist"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  w.writeStartElement(QStringLiteral("dict"));
  auto pair = [&](const char* key, const char* element, const QString& value) {
    w.writeTextElement(QStringLiteral("key"), QString::fromLatin1(key));
    writeString(w, element, value);
  };
  // What the program writes it must read back whole, and a hand-made file
  // within the reader's bound can grow past it when written out (a '"' becomes
  // "&quot;"): a path that would take the file past the bound is left out,
  // and of the recent documents every one from the first that does not fit.
  // Each character is written in at most six bytes; the other settings and
  // the frame take far less than the reserve.
  qsizetype room = kLargestPreferenceFile - 4096;
  auto fits = [&room](const QString& text) {
    const qsizetype size = 6 * text.size() + 64;
    if (size > room) return false;
    room -= size;
    return true;
  };
  if (const std::optional<QString> folder = heldText(values.DocumentFolder); folder && fits(*folder))
    pair("DocumentFolder", "string", *folder);
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("PlusMinus"));
  w.writeEmptyElement(values.PlusMinus ? QStringLiteral("true") : QStringLiteral("false"));
  pair("Port", "integer", QString::number(values.Port));
  pair("PositionFormat", "string", ToScreenText(values.PositionFormat));
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("RecentFiles"));
  w.writeStartElement(QStringLiteral("array"));
  for (const std::string& path : values.RecentFiles) {
    const std::optional<QString> text = heldText(path);
    if (!text) continue;
    if (!fits(*text)) break;
    writeString(w, "string", *text);
  }
  w.writeEndElement();
  pair("Units", "string", ToScreenText(values.Units));
  pair("WaitTime", "integer", QString::number(values.WaitTime));
  pair("Window", "string",
       padded(values.Left) + padded(values.Top) + padded(values.Width) + padded(values.Height));
  w.writeEndDocument();
  return out;
}

}  // namespace vesk
