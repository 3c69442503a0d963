// Typesets the user manual from its Markdown text into a PDF with Qt's own
// PDF writer. Usage: vesk_make_manual SOURCE.md OUTPUT.pdf
// The PDF is written to a temporary name and then renamed, so a failed run
// leaves no half-written manual behind for the build to take as done.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdio>
#include <vector>

namespace {

int fail(const char* what, const QString& path) {
  std::fprintf(stderr, "vesk_make_manual: %s %s\n", what, path.toLocal8Bit().constData());
  return 1;
}

// Code (a command such as `ls -l /dev/serial/by-id/`, a path, a name) is not
// broken inside a word: the line breaker would break it after a "/" or a "-".
// A word joiner between each two of its characters that are not blanks
// forbids that; it takes no room and stays out of the PDF's text layer, so
// copied code reads as written. A blank in code still ends a line, as in text.
void keepCodeWhole(QTextDocument& document) {
  std::vector<int> places;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().fontFixedPitch()) continue;
      const QString text = fragment.text();
      for (qsizetype i = 1; i < text.size(); ++i)
        if (!text[i - 1].isSpace() && !text[i].isSpace()) places.push_back(fragment.position() + int(i));
    }
  }
  QTextCursor cursor(&document);
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    cursor.setPosition(*place);
    cursor.insertText(QString(QChar(0x2060)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: vesk_make_manual SOURCE.md OUTPUT.pdf\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fail("cannot read", source);
  const QString text = QString::fromUtf8(in.readAll());

  QTextDocument document;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(10.5);
  // No ligatures: the PDF's text layer must hold "fi" and "ff" as letters, so
  // that a message copied from the manual or searched for matches the
  // program's own. Every run of the document takes this from the default font.
  font.setStyleStrategy(QFont::PreferNoShaping);
  document.setDefaultFont(font);
  document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
  if (document.isEmpty()) return fail("no text in", source);
  keepCodeWhole(document);

  // The title of the first heading names the PDF too.
  QString title = QStringLiteral("Vesk User Manual");
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("# "))) {
      title = line.mid(2).trimmed();
      break;
    }
  }

  QSaveFile out(output);
  if (!out.open(QIODevice::WriteOnly)) return fail("cannot write", output);
  {
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Vesk"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    // The document is laid out on the page as the writer gives it, with page
    // numbers at the foot of each page.
    document.print(&writer);
  }
  if (!out.commit()) return fail("cannot write", output);
  return 0;
}
