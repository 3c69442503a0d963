/*
 * Tests that recent-document paths are shown without a trailing .Vesk in any case, kept
 * newest-first with a length limit, listed in the Open Recent menu ahead of a separator and Clear
 * Menu, and used for the window title. Each test starts from reset program state and ends by
 * clearing the shared list and destroying the main window.
 */
#include "documents/recent_files.h"

#include <gtest/gtest.h>

#include "documents/preference_state.h"
#include "shell/menu_bar.h"
#include "shell/window1.h"
#include "support/program_state.h"

namespace vesk {
namespace {

class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override {
    RecentFileArray.clear();
    DestroyWindow1();
  }

  // The Open Recent children as "text#index", the last two as their texts.
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    MenuItem& menu = FileOpenRecent();
    for (int32_t i = 0; i < menu.Count(); ++i) {
      MenuItem* item = menu.Child(i);
      bool entry = item->Name() == "OpenRecentFileName";
      out.push_back(item->Text() + (entry ? "#" + std::to_string(item->Index) : ""));
    }
    return out;
  }
};

TEST_F(RecentFilesTest, ShownNames) {
  // Only one .Vesk suffix is stripped, matched in any letter case; other extensions stay, and a
  // bare .Vesk leaves an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/Alps & Lakes.Vesk", "Alps & Lakes"},
      {"/a/b.Vesk.Vesk", "b.Vesk"},
      {"/a/notes.txt", "notes.txt"},
      {"Trip.Vesk", "Trip"},
      {"/a/lower.vesk", "lower"},
      {"/a/SHOUT.VESK", "SHOUT"},
      {"/a/.Vesk", ""},
      {"/a/Z\xC3\xBCrich.Vesk", "Z\xC3\xBCrich"},
  };
  for (auto [path, shown] : cases) EXPECT_EQ(Shown_File_Name(path), shown) << path;
}

TEST_F(RecentFilesTest, MoveToFrontAndDropTheOldest) {
  for (const char* p : {"/d/1", "/d/2", "/d/3"}) Update_Recent_File(p);
  // After the loop the list is 3, 2, 1; moving 1 to the front gives 1, 3, 2 rather than a
  // duplicate.
  Update_Recent_File("/d/1");  // third in the list
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{"/d/1", "/d/3", "/d/2"}));
  Update_Recent_File("/d/1");  // already first
  EXPECT_EQ(RecentFileArray, (std::vector<std::string>{"/d/1", "/d/3", "/d/2"}));

  RecentFileArray.clear();
  for (int i = 1; i <= 9; ++i) Update_Recent_File("/d/" + std::to_string(i));
  // Nine additions into an empty list keep eight, so /d/1 is dropped.
  ASSERT_EQ(RecentFileArray.size(), 8u);
  EXPECT_EQ(RecentFileArray.front(), "/d/9");
  EXPECT_EQ(RecentFileArray.back(), "/d/2");

  // A longer list read from the preference file keeps its length.
  RecentFileArray.assign(10, "");
  for (int i = 0; i < 10; ++i) RecentFileArray[i] = "/old/" + std::to_string(i);
  Update_Recent_File("/new");
  ASSERT_EQ(RecentFileArray.size(), 10u);
  EXPECT_EQ(RecentFileArray.front(), "/new");
  // Ten old entries plus /new stay ten, so /old/9 falls off the end.
  EXPECT_EQ(RecentFileArray.back(), "/old/8");
}

TEST_F(RecentFilesTest, MenuEntriesStandBeforeSeparatorAndClearMenu) {
  // The first rebuild removes the placeholder the menu bar starts with.
  Update_Recent_File_Menu();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"-", "Clear Menu"}));

  Update_Recent_File("/x/Alps & Lakes.Vesk");
  Update_Recent_File("/x/a&&b.Vesk");
  // Each ampersand in a shown name is doubled in the menu text, so a&&b appears with four.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a&&&&b#0", "Alps && Lakes#1", "-", "Clear Menu"}));
  EXPECT_EQ(FileOpenRecent().Child(1)->text().toStdString(), "Alps && Lakes");

  Update_Recent_File("/x/Alps & Lakes.Vesk");
  // Reopening an entry moves it to the front and renumbers both indices.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Alps && Lakes#0", "a&&&&b#1", "-", "Clear Menu"}));
}

TEST_F(RecentFilesTest, WindowTitleIsTheShownNameOfTheFirstEntry) {
  Update_Recent_File("/x/Alps & Lakes.Vesk");
  Set_Window_Title();
  // The title keeps single ampersands, unlike the menu text.
  EXPECT_EQ(Window1().windowTitle().toStdString(), "Alps & Lakes");
}

}  // namespace
}  // namespace vesk
