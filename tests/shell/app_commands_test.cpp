#include "shell/app_commands.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "documents/preference_state.h"
#include "documents/recent_files.h"
#include "platform/canvas.h"
#include "platform/display_events.h"
#include "platform/label_color.h"
#include "records/module_state.h"
#include "shell/menu_bar.h"
#include "shell/window1.h"
#include "support/scripted_presenter.h"
#include "support/program_state.h"

namespace vesk::test {
namespace {

class AppCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    Window1().RadioButton1->setChecked(true);
  }
  void TearDown() override {
    RecentFileArray.clear();
    Update_Recent_File_Menu();
    ChangeFlag = false;
    DestroyWindow1();
  }

  // A document of one D100 waypoint with a six-letter name.
  static std::string Document(const std::string& waypoint) {
    return std::string("\x01\x00\x00\x00" "D100" "\x00\x01\x00\x3A", 12) + waypoint + std::string(52, '\0');
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  QTemporaryDir dir;
  ScriptedPresenter presenter;
};

TEST_F(AppCommandsTest, DesktopHandsOverOnlyDocumentsAndAsksAboutChangesFirst) {
  // A file that will not be opened asks nothing, unsaved changes or none.
  std::string text = Write("notes.txt", "hello");
  for (bool changes : {false, true}) {
    ChangeFlag = changes;
    App_Event_OpenDocument(text);
    EXPECT_TRUE(presenter.Messages.empty()) << changes;
    EXPECT_TRUE(Window1().RadioButton1->isChecked()) << changes;
  }

  ChangeFlag = true;
  presenter.Answers.push_back(DialogAnswer::Cancel);
  App_Event_OpenDocument(Write("trip.Vesk", "damaged"));
  ASSERT_EQ(presenter.Messages.size(), 1u);  // the question, then nothing
  EXPECT_TRUE(ChangeFlag);
  EXPECT_TRUE(RecentFileArray.empty());
}

// The desktop's glob takes the extension in any letter case, and so does the
// program: a document handed over is opened whatever its case.
TEST_F(AppCommandsTest, DesktopHandsOverDocumentsWithTheEndingInAnyLetterCase) {
  const std::pair<const char*, bool> cases[] = {
      {"lower.vesk", true}, {"SHOUT.VESK", true}, {"Mixed.vEsK", true},
      {"trip.vesk.txt", false}, {"trip.vesk~", false}, {"vesk", false},
  };
  for (const auto& [name, opened] : cases) {
    SCOPED_TRACE(name);
    RecentFileArray.clear();
    App_Event_OpenDocument(Write(name, Document("HOME  ")));
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(RecentFileArray.size(), opened ? 1u : 0u);
  }
}

TEST_F(AppCommandsTest, DamagedDocumentLeavesTheRecentListAndChoosesAll) {
  App_Event_OpenDocument(Write("bad.Vesk", "not a document"));
  EXPECT_EQ(presenter.Messages.size(), 1u);
  EXPECT_TRUE(RecentFileArray.empty());
  EXPECT_TRUE(Window1().RadioButton3->isChecked());
}

TEST_F(AppCommandsTest, ADocumentNamedFromTheStartFolderIsRememberedWhole) {
  std::string path = Write("trip.Vesk", Document("HOME  "));
  std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(dir.path().toStdString());
  App_Event_OpenDocument("./trip.Vesk");
  std::filesystem::current_path(started);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{});
  ASSERT_EQ(RecentFileArray.size(), 1u);
  EXPECT_EQ(RecentFileArray[0].front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(RecentFileArray[0], path));
  EXPECT_EQ(RecentFileArray[0].find("/./"), std::string::npos);

  // The entry opens again from wherever the program now stands.
  App_OpenRecentFileName_Action(0);
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(Window1().PopupMenu2->count(), 1);
}

// A later start's documents open as the desktop's do, but never inside a
// wait or a dialog: they wait for its end.
TEST_F(AppCommandsTest, AHandedOverDocumentWaitsForTheWaitAndTheDialogInFront) {
  Open_Queued_Documents();  // the start-up is over
  const std::string alps = Write("Alps.Vesk", Document("ALPS  "));
  const std::string tour = Write("Tour.Vesk", Document("TOUR  "));
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  {
    UserInputHold wait;
    TakeHandOver({alps});
    settle();
    EXPECT_TRUE(RecentFileArray.empty());
  }
  settle();
  EXPECT_EQ(RecentFileArray, std::vector<std::string>{alps});

  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  TakeHandOver({tour});
  settle();
  EXPECT_EQ(RecentFileArray, std::vector<std::string>{alps});
  dialog.hide();
  settle();
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{tour, alps}));
  EXPECT_TRUE(presenter.Messages.empty());
}

// A later start was told its documents were taken: each opens in turn, and
// a quit meanwhile gives way to them rather than drop them. Files that are
// not documents hold nothing up.
TEST_F(AppCommandsTest, HandedOverDocumentsOpenInTurnAndTheQuitGivesWayToThem) {
  Open_Queued_Documents();  // the start-up is over
  const std::string alps = Write("Alps.Vesk", Document("ALPS  "));
  const std::string tour = Write("Tour.Vesk", Document("TOUR  "));
  const std::string notes = Write("notes.txt", "hello");
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  Window1().show();
  ChangeFlag = true;
  // Taken, not yet opened, when the quit comes: its question is answered
  // Don't Save.
  TakeHandOver({alps, notes, tour});
  EXPECT_TRUE(Handed_Over_Documents_Waiting());
  presenter.Answers = {DialogAnswer::Alternate};
  EXPECT_FALSE(Window1().close());
  EXPECT_TRUE(Window1().isVisible());
  settle();
  // The changes were given up once: no second question.
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"Do you want to save the changes that were made to this document?"});
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{tour, alps}));
  EXPECT_FALSE(Handed_Over_Documents_Waiting());

  // Nothing waits, or only a file that is passed over: the quit goes ahead.
  TakeHandOver({notes});
  EXPECT_FALSE(Handed_Over_Documents_Waiting());
  EXPECT_TRUE(Window1().close());
  EXPECT_EQ(presenter.Messages.size(), 1u);
}

// As after a start: "All waypoints && routes" already on, Send unavailable.
// Each way of opening makes Send available at once, caption and all, and
// puts the counts on the status line.
TEST_F(AppCommandsTest, EachWayOfOpeningMakesSendFollowTheDocumentAtOnce) {
  const std::string path = Write("trip.Vesk", Document("HOME  "));
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"desktop", [&] { App_Event_OpenDocument(path); }},
      {"File > Open",
       [&] {
         presenter.Paths.push_back(path);
         App_FileOpen_Action();
       }},
      {"Open Recent", [&] { App_OpenRecentFileName_Action(0); }},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    DestroyWindow1();
    Window1Class& w = Window1();
    w.Event_Open();
    ASSERT_TRUE(w.RadioButton3->isChecked());
    ASSERT_FALSE(w.Canvas1->isEnabled());
    open();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{});
    EXPECT_TRUE(w.Canvas1->isEnabled());
    EXPECT_EQ(TextColor(*w.Label2), QColor(0, 0, 0));
    EXPECT_EQ(w.Label5->text().toStdString(), "1 waypoint and 0 routes");
  }
}

TEST_F(AppCommandsTest, OpenDialogStartsInTheDocumentFolderAndCancelChangesNothing) {
  PreferenceDocumentFolder = dir.path().toStdString() + "/";
  App_FileOpen_Action();
  ASSERT_EQ(presenter.FileRequests.size(), 1u);
  EXPECT_EQ(presenter.FileRequests[0].InitialFolder, PreferenceDocumentFolder);
  EXPECT_EQ(presenter.FileRequests[0].Filter, "Vesk document (*.Vesk)");
  EXPECT_TRUE(Window1().RadioButton1->isChecked());
}

// An entry that cannot lead to a file opens nothing: the open document stays,
// unsaved changes included.
TEST_F(AppCommandsTest, RecentEntryWhoseFileIsGone) {
  App_Event_OpenDocument(Write("trip.Vesk", Document("HOME  ")));
  ChangeFlag = true;
  Update_Recent_File(dir.path().toStdString() + "/Alps & Lakes.Vesk");
  presenter.Answers.push_back(DialogAnswer::Alternate);  // Don't Save
  App_OpenRecentFileName_Action(0);
  EXPECT_EQ(presenter.Texts(), (std::vector<std::string>{
                                   "Do you want to save the changes that were made to this document?",
                                   "Vesk was unable to open Alps & Lakes.  The file has been renamed, moved or deleted."}));
  EXPECT_EQ(RecentFileArray.size(), 2u);

  RecentFileArray[0] = "relative/path.Vesk";
  Update_Recent_File_Menu();
  presenter.Messages.clear();
  presenter.Answers.push_back(DialogAnswer::Alternate);
  App_OpenRecentFileName_Action(0);
  EXPECT_EQ(presenter.Texts().back(), "Vesk was unable to open path.");

  EXPECT_TRUE(ChangeFlag);
  EXPECT_EQ(Window1().windowTitle(), QStringLiteral("trip"));
  ASSERT_EQ(Window1().PopupMenu2->count(), 1);
  EXPECT_EQ(Window1().PopupMenu2->itemText(0), QStringLiteral("HOME"));
}

TEST_F(AppCommandsTest, TheRecentEntryChosenOpensAlsoAfterSavingTheChangesFirst) {
  PreferenceDocumentFolder = dir.path().toStdString() + "/";
  std::string alpha = Write("Alpha.Vesk", Document("ALPHA1"));
  std::string bravo = Write("Bravo.Vesk", Document("BRAVO2"));
  App_Event_OpenDocument(bravo);
  App_Event_OpenDocument(alpha);
  ASSERT_EQ(RecentFileArray, (std::vector<std::string>{alpha, bravo}));

  // Bravo is chosen; the question is answered with Save, which adds the
  // saved document to the front of the list.
  ChangeFlag = true;
  std::string saved = PreferenceDocumentFolder + "Saved.Vesk";
  presenter.Answers = {DialogAnswer::Action};
  presenter.Paths = {saved};
  App_OpenRecentFileName_Action(1);
  EXPECT_EQ(presenter.Messages.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{bravo, saved, alpha}));
  ASSERT_EQ(Window1().PopupMenu2->count(), 1);
  EXPECT_EQ(Window1().PopupMenu2->itemText(0), QStringLiteral("BRAVO2"));
}

TEST_F(AppCommandsTest, RecentEntryThatIsAFolderIsReportedNotOpened) {
  std::string folder = dir.path().toStdString() + "/Trips.Vesk";
  std::filesystem::create_directory(folder);
  Update_Recent_File(folder);
  App_OpenRecentFileName_Action(0);
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Texts()[0], "Vesk is unable to open the file Trips.Vesk.");
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{folder}));
  EXPECT_TRUE(Window1().RadioButton3->isChecked());
}

TEST_F(AppCommandsTest, ClearMenuAndEnabling) {
  for (const char* p : {"/a/1.Vesk", "/a/2.Vesk", "/a/3.Vesk"}) Update_Recent_File(p);
  App_Event_EnableMenuItems();
  EXPECT_TRUE(FileOpenRecent().isEnabled());
  EXPECT_EQ(FileOpenRecent().Count(), 5);
  App_OpenRecentClearMenu_Action();
  EXPECT_TRUE(RecentFileArray.empty());
  EXPECT_EQ(FileOpenRecent().Count(), 2);
  App_Event_EnableMenuItems();
  EXPECT_FALSE(FileOpenRecent().isEnabled());
  EXPECT_TRUE(FileOpen().isEnabled());
  EXPECT_TRUE(FileAbout().isEnabled());
}

// A missing manual is not passed over in silence: the message names the file
// looked for.
TEST_F(AppCommandsTest, UserManualOpensWhenItIsThereAndNamesTheFileWhenItIsNot) {
  SetProgramFolderForTesting(dir.path().toStdString());
  const std::string manual = dir.path().toStdString() + "/User Manual.pdf";
  App_HelpUserManual_Action();
  EXPECT_TRUE(presenter.Launched.empty());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Vesk was unable to find " + manual + "."});
  presenter.Messages.clear();
  Write("User Manual.pdf", "%PDF-1.4");
  App_HelpUserManual_Action();
  EXPECT_EQ(presenter.Launched, (std::vector<std::string>{manual}));
  EXPECT_TRUE(presenter.Messages.empty());
  SetProgramFolderForTesting("");
}

// With no PDF viewer the desktop opens nothing, whether it refuses the file
// at once or its opener fails afterwards: the user is told where the manual is.
TEST_F(AppCommandsTest, AManualTheDesktopCannotOpenIsReportedWithItsPath) {
  SetProgramFolderForTesting(dir.path().toStdString());
  const std::string manual = Write("User Manual.pdf", "%PDF-1.4");
  const std::vector<std::string> told{"Vesk was unable to open " + manual + ".  Open it with a PDF viewer."};
  App_HelpUserManual_Action();
  EXPECT_TRUE(presenter.Messages.empty());
  ASSERT_EQ(presenter.OpenerFailures.size(), 1u);
  presenter.OpenerFailures[0]();
  EXPECT_EQ(presenter.Texts(), told);

  presenter.Messages.clear();
  presenter.LaunchResult = false;
  App_HelpUserManual_Action();
  EXPECT_EQ(presenter.Texts(), told);
  SetProgramFolderForTesting("");
}

TEST_F(AppCommandsTest, UserManualLaunchesTheManualBuiltBesideTheProgram) {
  SetProgramFolderForTesting(VESK_PROGRAM_DIR);
  App_HelpUserManual_Action();
  SetProgramFolderForTesting("");
  const std::string manual = std::string(VESK_PROGRAM_DIR) + "/User Manual.pdf";
  EXPECT_EQ(presenter.Launched, (std::vector<std::string>{manual}));
  std::ifstream file(manual, std::ios::binary);
  std::string head(5, '\0');
  file.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

}  // namespace
}  // namespace vesk::test
