/*
 * Tests the debug window: its fixed layout, how Save writes the list's rows as a text report into
 * the preference folder, and how buttons and keys behave before and after a save. The fixture
 * points the preference folder at a fresh temporary directory and fixes the report clock, so each
 * report's file name and date line are known in advance. TearDown clears the clock and destroys
 * the window, so each test starts with an empty list. Rows go in through AddRows, and a saved
 * report is read back with Lines, one string per line. Failures show up in the scripted
 * presenter's texts and in ExpectUnsaved, which checks the window is still in its state from
 * before any save.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "documents/preference_state.h"
#include "platform/list_box.h"
#include "platform/ticks.h"
#include "support/scripted_presenter.h"
#include "shell/debug_window.h"
#include "shell_fixture.h"

namespace vesk {
namespace {

// The fixed moment the report clock returns; the expected file name "Vesk Debug" followed by its
// date digits and time digits comes from it, and adding one second changes only the last two
// digits.
const QDateTime kMoment(QDate(2026, 3, 7), QTime(9, 5, 4));

class DebugWindowTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Reports go to the temporary directory; the path ends with a slash, and the
    // unreachable-folder message quotes this string as it stands.
    PreferenceDocumentFolder = folder.path().toStdString() + "/";
    // Every call of the report clock returns kMoment, so file names and the date line are
    // predictable.
    SetDebugReportClockForTesting([] { return kMoment; });
  }
  void TearDown() override {
    // An empty function takes the test clock away again.
    SetDebugReportClockForTesting({});
    // Destroying the window here makes the next test's first DebugWindow() call build a new window
    // with an empty list.
    DestroyDebugWindow();
    ShellTest::TearDown();
  }

  // Appends each pair as one row: the label becomes the row's text and the value goes into column
  // 1 of the row just added.
  static void AddRows(const std::vector<std::pair<const char*, const char*>>& rows) {
    ListBox& list = *DebugWindow().ListBox1;
    for (const auto& [label, value] : rows) {
      list.AddRow(QString::fromUtf8(label));
      list.SetCell(list.LastIndex(), 1, QString::fromUtf8(value));
    }
  }

  // Hidden files are listed too, so a leftover hidden temporary file would also make the list
  // non-empty.
  QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

  // Splitting text that ends in a newline leaves an empty last element, which is dropped: "a\nb\n"
  // gives "a" and "b". A report with no final newline fails the check after the read.
  static QStringList Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith('\n'));
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
  }

  // The state before a successful save: plain title, Save enabled and default, Close not default.
  static void ExpectUnsaved() {
    DebugWindowClass& w = DebugWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Debug"));
    EXPECT_TRUE(w.PushButton2->isEnabled());
    EXPECT_TRUE(w.PushButton2->isDefault());
    EXPECT_FALSE(w.PushButton1->isDefault());
  }

  QTemporaryDir folder;
  test::ScriptedPresenter presenter;
};

TEST_F(DebugWindowTest, TheWindowAndItsControls) {
  DebugWindowClass& w = DebugWindow();
  EXPECT_EQ(w.size(), QSize(640, 489));
  EXPECT_EQ(w.ListBox1->geometry(), QRect(20, 14, 600, 421));
  EXPECT_EQ(w.ListBox1->columnCount(), 2);
  EXPECT_EQ(w.ListBox1->columnWidth(0), 210);
  // The two column widths add up to the list's 600-pixel width.
  EXPECT_EQ(w.ListBox1->columnWidth(1), 390);
  // Every character as wide as every other, so the report's columns line up.
  QFontMetrics metrics(w.ListBox1->font());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
  EXPECT_EQ(w.PushButton2->geometry(), QRect(551, 449, 69, 20));
  EXPECT_EQ(w.PushButton2->text(), QStringLiteral("Save"));
  EXPECT_EQ(w.PushButton1->geometry(), QRect(470, 449, 69, 20));
  EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Close"));
  // There is no title-bar close button; the window is closed with Close or Escape instead.
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  ExpectUnsaved();
}

TEST_F(DebugWindowTest, AnEmptyListSavesTheThreeHeadLines) {
  DebugWindow().PushButton2_Action();
  EXPECT_TRUE(presenter.Texts().empty());
  // No message, and exactly one file, named from the clock's moment.
  ASSERT_EQ(Files(), QStringList{QStringLiteral("Vesk Debug 20260307 090504")});
  const QLocale locale = QLocale::system();
  EXPECT_EQ(Lines(folder.filePath(Files()[0])),
            (QStringList{QStringLiteral("Debug Report"),
                         locale.toString(kMoment.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                             locale.toString(kMoment.time(), QLocale::LongFormat),
                         QString()}));
}

TEST_F(DebugWindowTest, LabelsAreFilledToTheWidestAndTheWindowShowsTheSave) {
  // The widest label is 26 characters, so each label is padded on the left to 26 and followed by
  // one space. "Port Count" gets 16 spaces and its value starts at column 27. An empty label with
  // an empty value leaves 27 spaces.
  AddRows({{"Port Count", "2"}, {"RouteArrayTransferProtocol", "A201"}, {"", ""}, {"", "No entries"}});
  DebugWindowClass& w = DebugWindow();
  w.show();
  w.PushButton2_Action();
  const QString name = QStringLiteral("Vesk Debug 20260307 090504");
  QStringList lines = Lines(folder.filePath(name));
  // Three head lines and four rows.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[3], QString(16, QLatin1Char(' ')) + QStringLiteral("Port Count 2"));
  EXPECT_EQ(lines[4], QStringLiteral("RouteArrayTransferProtocol A201"));
  EXPECT_EQ(lines[3].indexOf(QLatin1Char('2'), 16), 27);
  EXPECT_EQ(lines[5], QString(27, QLatin1Char(' ')));
  EXPECT_EQ(lines[6], QString(27, QLatin1Char(' ')) + QStringLiteral("No entries"));

  // After a save the title is the file name, Save is disabled and Close becomes the default
  // button.
  EXPECT_EQ(w.windowTitle(), name);
  EXPECT_FALSE(w.PushButton2->isEnabled());
  EXPECT_FALSE(w.PushButton2->isDefault());
  EXPECT_TRUE(w.PushButton1->isDefault());
  // Return now presses Close.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &enter);
  // Return goes to Close, now the default, which hides the window.
  EXPECT_FALSE(w.isVisible());
}

// Escape is the Close button, also while Save is the default: nothing is saved.
TEST_F(DebugWindowTest, EscapeIsTheCloseButton) {
  AddRows({{"Vesk", "1.0"}});
  DebugWindow().show();
  ExpectUnsaved();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(DebugWindow().ListBox1, &escape);
  // DebugWindowExists is asked first, because calling DebugWindow() after the window is gone
  // builds a fresh one.
  EXPECT_FALSE(DebugWindowExists() && DebugWindow().isVisible());
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(DebugWindowTest, ATakenNameWaitsASecondForTheNext) {
  const QDateTime next = kMoment.addSecs(1);
  int asked = 0;
  // The first clock call yields the taken name; the second, one second later, yields a free one.
  SetDebugReportClockForTesting([&] { return asked++ == 0 ? kMoment : next; });
  QFile taken(folder.filePath(QStringLiteral("Vesk Debug 20260307 090504")));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("kept");
  taken.close();

  bool queuedEventRan = false;
  // This can only fire during PushButton2_Action if the wait keeps running the event loop.
  QTimer::singleShot(50, [&] { queuedEventRan = true; });
  const int32_t before = Ticks();
  DebugWindow().PushButton2_Action();
  // The wait for the next name takes at least 60 Ticks.
  EXPECT_GE(Ticks() - before, 60);
  EXPECT_TRUE(queuedEventRan) << "other events run during the wait";
  // The clock is asked exactly twice: once for the taken name, once for the free one.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(presenter.Texts().empty());
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("Vesk Debug 20260307 090504"),
                                  QStringLiteral("Vesk Debug 20260307 090505")}));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  // The existing file keeps its contents; the save did not overwrite it.
  EXPECT_EQ(taken.readAll(), QByteArray("kept"));
  EXPECT_EQ(DebugWindow().windowTitle(), QStringLiteral("Vesk Debug 20260307 090505"));
}

TEST_F(DebugWindowTest, AMissingFolderIsReportedAndNothingChanges) {
  // A subfolder that does not exist.
  PreferenceDocumentFolder = folder.path().toStdString() + "/gone/";
  AddRows({{"Vesk", "1.0.0"}});
  DebugWindow().PushButton2_Action();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Vesk is unable to access the " +
                                                        PreferenceDocumentFolder + " folder."});
  EXPECT_TRUE(Files().isEmpty());
  ExpectUnsaved();
}

TEST_F(DebugWindowTest, AFolderWithoutWritePermissionIsReportedAndSaveStays) {
  std::string readOnly = folder.path().toStdString() + "/locked";
  // Read and execute for everyone, write for no one.
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0555), 0);
  // The superuser writes anywhere but on a read-only file system.
  if (::access(readOnly.c_str(), W_OK) == 0) readOnly = "/proc";
  PreferenceDocumentFolder = readOnly + "/";
  DebugWindow().PushButton2_Action();
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"Vesk was unable to write to the file Vesk Debug 20260307 090504."});
  // No temporary ".vesk-" file is left in the folder that refused the write.
  EXPECT_TRUE(QDir(QString::fromStdString(readOnly)).entryList(QStringList{QStringLiteral(".vesk-*")},
                                                                 QDir::Files | QDir::Hidden).isEmpty());
  ExpectUnsaved();
  // Once the folder can be written, Save works.
  PreferenceDocumentFolder = folder.path().toStdString() + "/";
  DebugWindow().PushButton2_Action();
  // Save now succeeds and disables itself.
  EXPECT_FALSE(DebugWindow().PushButton2->isEnabled());
}

TEST_F(DebugWindowTest, AFailedWriteIsReportedAndLeavesNoFile) {
  AddRows({{"Vesk", "1.0.0"}, {"Port Count", "0"}});
  // A file size limit makes the write fail part-way.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // A 16-byte limit is smaller than the report's head lines and two rows need.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  DebugWindow().PushButton2_Action();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"An error occurred while writing Vesk Debug 20260307 090504."});
  EXPECT_TRUE(Files().isEmpty()) << "no half-written report under any name";
  ExpectUnsaved();
}

TEST_F(DebugWindowTest, CloseEndsTheWindowAndTheNextIsNew) {
  AddRows({{"Vesk", "1.0.0"}});
  DebugWindow().show();
  DebugWindow().PushButton1_Action();
  // Close schedules the window's deletion; delivering the pending DeferredDelete events carries it
  // out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(DebugWindowExists());
  // DebugWindow() now builds a new window with no rows.
  EXPECT_EQ(DebugWindow().ListBox1->ListCount(), 0);
}

}  // namespace
}  // namespace vesk
