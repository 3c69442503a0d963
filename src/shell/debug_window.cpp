/*
 * A modal debug dialog whose two-column list the diagnostics report fills. Save writes the list to
 * a new text file in the document folder, and Close dismisses the dialog. Save names the file
 * after the current second and waits a second and retries while that name is taken. It then writes
 * a header with the localised date and time, followed by every row with labels right-aligned to
 * the longest. The dialog ignores close requests except those from Close, which Escape also
 * presses. Its clock can be replaced for tests.
 */
#include "shell/debug_window.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "device/link_state.h"
#include "documents/preference_state.h"
#include "platform/list_box.h"
#include "platform/new_file.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

QPointer<DebugWindowClass> instance;

// With a test clock set, the report names and the header's time come from it instead of the system
// clock.
std::function<QDateTime()>& testClock() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDateTime now() { return testClock() ? testClock()() : QDateTime::currentDateTime(); }

// The list's font: Courier New where it is installed, else the system's
// fixed-pitch font; at twelve Mac points, which are twelve pixels.
QFont listFont() {
  QFont font = QFontDatabase::families().contains(QStringLiteral("Courier New"))
                   ? QFont(QStringLiteral("Courier New"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  return font;
}

bool isFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as a folder.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A dangling link counts as taken: the name cannot be given to the report.
bool nameTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string parentOf(const std::string& path) {
  // Keeps the trailing slash, so "/a/b/report" gives "/a/b/". A path without a slash gives an
  // empty string, which isFolder rejects.
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Lets queued events other than user input run for one second, by the tick
// count; a handler that runs meanwhile may set StartTime again.
void waitOneSecond() {
  StartTime = Ticks();
  // Runs until Ticks has advanced 60 past StartTime, sleeping 5 ms between rounds of DoEvents so
  // the loop does not spin.
  while (Ticks() - StartTime < 60) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

// Parented to the main window when one exists, so the window-modal dialog blocks that window.
DebugWindowClass::DebugWindowClass() : QDialog(Window1Exists() ? &Window1() : nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

DebugWindowClass::~DebugWindowClass() = default;

void DebugWindowClass::Layout() {
  // A movable modal dialog without a close box: Close is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowModality(Qt::WindowModal);
  setFixedSize(640, 489);
  setSizeGripEnabled(false);
  setWindowTitle(QStringLiteral("Debug"));
}

void DebugWindowClass::CreateControls() { _CreateControls0(); }

void DebugWindowClass::_CreateControls0() {
  ListBox1 = new ListBox(2, this);
  ListBox1->setGeometry(20, 14, 600, 421);
  ListBox1->setColumnWidth(0, 210);
  ListBox1->setColumnWidth(1, 390);
  ListBox1->setFont(listFont());
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setAttribute(Qt::WA_MacShowFocusRect, false);

  QFont buttonFont = font();
  buttonFont.setPixelSize(12);
  PushButton2 = new QPushButton(QStringLiteral("Save"), this);
  PushButton2->setGeometry(551, 449, 69, 20);
  PushButton2->setFont(buttonFont);
  // Save is the default button without auto-default, so Return presses Save and not whichever
  // button has focus.
  PushButton2->setAutoDefault(false);
  PushButton2->setDefault(true);
  PushButton1 = new QPushButton(QStringLiteral("Close"), this);
  PushButton1->setGeometry(470, 449, 69, 20);
  PushButton1->setFont(buttonFont);
  PushButton1->setAutoDefault(false);

  setTabOrder(ListBox1, PushButton2);
  setTabOrder(PushButton2, PushButton1);
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void DebugWindowClass::PushButton2_Action() {
  // The widest label in characters sets the padding so values start in one column. With labels of
  // 4 and 10 characters, the shorter gets 6 leading spaces and the longer none.
  int labelWidth = 0;
  for (int row = 0; row < ListBox1->ListCount(); ++row)
    labelWidth = std::max(labelWidth, static_cast<int>(ListBox1->Cell(row, 0).length()));

  QDateTime moment;
  std::string name, path;
  // Each try rereads the clock, so after a one-second wait the name moves on to the next second.
  // The folder check runs on every try. It stops the save with a message when the path is not
  // absolute or its parent is not a folder.
  for (;;) {
    moment = now();
    name = Debug_Report_Name(moment);
    path = PreferenceDocumentFolder + name;
    if (path.empty() || path[0] != '/' || !isFolder(parentOf(path))) {
      Show_Message("Vesk is unable to access the " + PreferenceDocumentFolder + " folder.");
      return;
    }
    if (!nameTaken(path)) break;
    waitOneSecond();
  }

  const QLocale locale = QLocale::system();
  QString text = QStringLiteral("Debug Report\n");
  text += locale.toString(moment.date(), QLocale::LongFormat) + QLatin1Char(' ') +
          locale.toString(moment.time(), QLocale::LongFormat) + QLatin1Char('\n');
  text += QLatin1Char('\n');
  for (int row = 0; row < ListBox1->ListCount(); ++row) {
    const QString label = ListBox1->Cell(row, 0);
    text += QString(std::max<qsizetype>(0, labelWidth - label.length()), QLatin1Char(' ')) + label +
            QLatin1Char(' ') + ListBox1->Cell(row, 1) + QLatin1Char('\n');
  }

  // Only a complete write goes on to change the dialog; both failures show a message and leave
  // Save available.
  switch (WriteNewFile(path, FromScreenText(text))) {
    case NewFileResult::CannotCreate:
      Show_Message("Vesk was unable to write to the file " + name + ".");
      return;
    case NewFileResult::WriteFailed:
      Show_Message("An error occurred while writing " + name + ".");
      return;
    case NewFileResult::Written:
      break;
  }
  // After a save, Save is disabled, Close becomes the default and the title shows the file's name,
  // so each dialog writes its report once.
  PushButton2->setDefault(false);
  PushButton2->setEnabled(false);
  PushButton1->setDefault(true);
  setWindowTitle(ToScreenText(name));
}

void DebugWindowClass::PushButton1_Action() {
  // The flag lets closeEvent accept this close. Any other close request, such as one from the
  // system, is ignored.
  closing_ = true;
  close();
}

void DebugWindowClass::keyPressEvent(QKeyEvent* event) {
  // Escape is the Close button, the window's way out.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    PushButton1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void DebugWindowClass::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

DebugWindowClass& DebugWindow() {
  if (!instance) instance = new DebugWindowClass();
  return *instance;
}

bool DebugWindowExists() { return !instance.isNull(); }

void DestroyDebugWindow() { delete instance.data(); }

std::string Debug_Report_Name(const QDateTime& moment) {
  // The C locale keeps the digits and the fixed format independent of the user's settings, so the
  // names sort by time within the folder.
  return "Vesk Debug " + QLocale::c().toString(moment, QStringLiteral("yyyyMMdd HHmmss")).toStdString();
}

void SetDebugReportClockForTesting(std::function<QDateTime()> clock) { testClock() = std::move(clock); }

}  // namespace vesk
