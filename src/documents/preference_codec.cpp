#include "documents/preference_codec.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "documents/preference_defaults.h"
#include "platform/text.h"

namespace vesk {

namespace {

using Encoding = QStringConverter::Encoding;

// The length of the longest start of bytes that is whole characters of the
// encoding: a byte no character begins with, a character cut short, an
// overlong form, a surrogate or a number past U+10FFFF ends it.
qsizetype wholeCharacters(QByteArrayView bytes, Encoding encoding) {
  const auto byte = [&](qsizetype at) { return static_cast<uint8_t>(bytes[at]); };
  const qsizetype size = bytes.size();
  qsizetype at = 0;
  switch (encoding) {
    case Encoding::Latin1:
      return size;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      const bool little = encoding == Encoding::Utf16LE;
      const auto unit = [&](qsizetype i) -> char16_t {
        return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
      };
      while (at + 2 <= size) {
        const char16_t u = unit(at);
        if (QChar::isLowSurrogate(u)) break;
        if (!QChar::isHighSurrogate(u)) {
          at += 2;
          continue;
        }
        if (at + 4 > size || !QChar::isLowSurrogate(unit(at + 2))) break;
        at += 4;
      }
      return at;
    }
    case Encoding::Utf32LE:
    case Encoding::Utf32BE: {
      const bool little = encoding == Encoding::Utf32LE;
      while (at + 4 <= size) {
        char32_t c = 0;
        for (int i = 0; i < 4; ++i) c |= char32_t(byte(at + i)) << (little ? 8 * i : 8 * (3 - i));
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
        at += 4;
      }
      return at;
    }
    default:
      break;
  }
  while (at < size) {
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > size) break;
    char32_t c = lead & (0x7F >> length);
    bool whole = true;
    for (int i = 1; i < length && whole; ++i) {
      whole = (byte(at + i) & 0xC0) == 0x80;
      c = c << 6 | (byte(at + i) & 0x3F);
    }
    if (!whole || (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
      break;
    at += length;
  }
  return at;
}

// The encoding the file's first bytes show: a byte order mark, else the
// first character '<' in two or four bytes, else UTF-8 or another encoding
// of single bytes that the declaration may name.
struct Form {
  Encoding Text = Encoding::Utf8;
  qsizetype Mark = 0;  // the byte order mark's length
};

Form formOf(QByteArrayView bytes) {
  const auto starts = [&](std::initializer_list<int> head) {
    if (bytes.size() < static_cast<qsizetype>(head.size())) return false;
    qsizetype i = 0;
    for (int b : head)
      if (static_cast<uint8_t>(bytes[i++]) != b) return false;
    return true;
  };
  if (starts({0xEF, 0xBB, 0xBF})) return {Encoding::Utf8, 3};
  if (starts({0x00, 0x00, 0xFE, 0xFF})) return {Encoding::Utf32BE, 4};
  if (starts({0xFF, 0xFE, 0x00, 0x00})) return {Encoding::Utf32LE, 4};
  if (starts({0xFE, 0xFF})) return {Encoding::Utf16BE, 2};
  if (starts({0xFF, 0xFE})) return {Encoding::Utf16LE, 2};
  if (starts({0x00, 0x00, 0x00, '<'})) return {Encoding::Utf32BE, 0};
  if (starts({'<', 0x00, 0x00, 0x00})) return {Encoding::Utf32LE, 0};
  if (starts({0x00, '<'})) return {Encoding::Utf16BE, 0};
  if (starts({'<', 0x00})) return {Encoding::Utf16LE, 0};
  return {};
}

// The encoding that the declaration names, when that is one the form allows:
// none named leaves the form's own; a name of another width than the bytes
// have, or that contradicts the byte order mark, gives none at all.
std::optional<Encoding> declaredIn(const QString& head, const Form& form) {
  static const QRegularExpression declaration(
      QStringLiteral("^<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
  const QRegularExpressionMatch match = declaration.match(head);
  if (!match.hasMatch()) return form.Text;
  const std::optional<Encoding> named = QStringConverter::encodingForName(match.captured(2).toLatin1().constData());
  if (!named) return std::nullopt;
  switch (*named) {
    case Encoding::Utf8:
      return form.Text == Encoding::Utf8 ? named : std::nullopt;
    case Encoding::Latin1:
      return form.Text == Encoding::Utf8 && form.Mark == 0 ? named : std::nullopt;
    case Encoding::Utf16:
      return form.Text == Encoding::Utf16LE || form.Text == Encoding::Utf16BE
                 ? std::optional(form.Text) : std::nullopt;
    case Encoding::Utf32:
      return form.Text == Encoding::Utf32LE || form.Text == Encoding::Utf32BE
                 ? std::optional(form.Text) : std::nullopt;
    default:
      return *named == form.Text ? named : std::nullopt;
  }
}

QString decoded(QByteArrayView bytes, Encoding encoding) {
  // The mark is taken off before; one more stands in the text as a character.
  QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

// The text of the file up to its first fault of encoding, which then counts
// where it stands, as a broken tag does: whatever was read before it is kept.
struct DecodedText {
  QString Text;
  bool Whole = true;
};

DecodedText decodeList(const QByteArray& bytes) {
  const Form form = formOf(bytes);
  const QByteArrayView body = QByteArrayView(bytes).sliced(form.Mark);
  qsizetype whole = wholeCharacters(body, form.Text);
  QString text = decoded(body.first(whole), form.Text);
  const std::optional<Encoding> encoding = declaredIn(text, form);
  // A declaration that the bytes belie is a fault before any setting.
  if (!encoding) return {QString(), false};
  if (*encoding != form.Text) {
    whole = wholeCharacters(body, *encoding);
    text = decoded(body.first(whole), *encoding);
  }
  return {std::move(text), whole == body.size()};
}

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

  // The text is read as it stands; the declaration's encoding is not looked at.
  explicit ListWalk(const QString& text) : xml_(text) { xml_.setNamespaceProcessing(false); }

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

bool ReadPiecesWithinBound(QIODevice& in, const std::function<bool(QByteArrayView)>& take) {
  char piece[1 << 16];
  for (qint64 read = 0;;) {
    const qint64 got = in.read(piece, std::min<qint64>(sizeof piece, kLargestPreferenceFile + 1 - read));
    if (got < 0 || (read += got) > kLargestPreferenceFile) return false;
    if (got == 0) return true;
    if (!take(QByteArrayView(piece, got))) return false;
  }
}

std::optional<QByteArray> ReadWithinBound(QIODevice& in) {
  QByteArray bytes;
  if (!ReadPiecesWithinBound(in, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
      }))
    return std::nullopt;
  return bytes;
}

PreferenceReading ReadPreferenceList(QIODevice& in, PreferenceValues& values) {
  const std::optional<QByteArray> bytes = ReadWithinBound(in);
  if (!bytes) return PreferenceReading::Failed;
  return ReadPreferenceList(*bytes, values);
}

PreferenceReading ReadPreferenceList(const QByteArray& bytes, PreferenceValues& values) {
  const DecodedText decoded = decodeList(bytes);
  ListWalk walk(decoded.Text);
  const PreferenceReading reading = readList(walk, values);
  if (reading == PreferenceReading::Failed) return reading;
  // What follows the settings must be sound too, up to the last byte.
  return walk.ReadToEnd() && decoded.Whole ? reading : PreferenceReading::Failed;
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

namespace {

// The element of one string, as the file holds it.
QByteArray stringElement(const QString& text) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  writeString(w, "string", text);
  return out;
}

// The property list of values with the folder and the recent documents given.
QByteArray listBytes(const PreferenceValues& values, const std::optional<QString>& folder,
                     const std::vector<QString>& recent) {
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
  if (folder) pair("DocumentFolder", "string", *folder);
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("PlusMinus"));
  w.writeEmptyElement(values.PlusMinus ? QStringLiteral("true") : QStringLiteral("false"));
  pair("Port", "integer", QString::number(values.Port));
  pair("PositionFormat", "string", ToScreenText(values.PositionFormat));
  w.writeTextElement(QStringLiteral("key"), QStringLiteral("RecentFiles"));
  w.writeStartElement(QStringLiteral("array"));
  for (const QString& path : recent) writeString(w, "string", path);
  w.writeEndElement();
  pair("Units", "string", ToScreenText(values.Units));
  pair("WaitTime", "integer", QString::number(values.WaitTime));
  pair("Window", "string",
       padded(values.Left) + padded(values.Top) + padded(values.Width) + padded(values.Height));
  w.writeEndDocument();
  return out;
}

}  // namespace

// What the program writes it must read back whole, and a hand-made file
// within the reader's bound can grow past it when written out (a '"' becomes
// "&quot;"): a folder that would take the file past the bound is left out,
// and of the recent documents every one from the first that does not fit.
// Each is measured as it is written.
QByteArray PreferenceListBytes(const PreferenceValues& values) {
  std::optional<QString> folder = heldText(values.DocumentFolder);
  QByteArray bytes = listBytes(values, folder, {});
  if (folder && bytes.size() > kLargestPreferenceFile) {
    folder.reset();
    bytes = listBytes(values, folder, {});
  }
  // An entry adds its element and the line it stands on; the first also
  // opens the array that is empty without it.
  const QString probe = QStringLiteral("x");
  const qsizetype probeSize = stringElement(probe).size();
  const qsizetype one = listBytes(values, folder, {probe}).size();
  const qsizetype line = listBytes(values, folder, {probe, probe}).size() - one - probeSize;
  qsizetype room = kLargestPreferenceFile - one + probeSize + line;
  std::vector<QString> recent;
  for (const std::string& path : values.RecentFiles) {
    std::optional<QString> text = heldText(path);
    if (!text) continue;
    const qsizetype size = stringElement(*text).size() + line;
    if (size > room) break;
    room -= size;
    recent.push_back(std::move(*text));
  }
  return recent.empty() ? bytes : listBytes(values, folder, recent);
}

}  // namespace vesk
