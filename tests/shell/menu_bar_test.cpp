/*
 * Tests the shared menu bar against kMenuTable. The table lists every item with its parent, text,
 * shortcut, index, auto-enable flag and kind, in the order each must appear. Further tests cover
 * Find and the named accessors, and the enabling pass: RunMenuEnabling, handlers bound by item
 * name, and the ApplicationEnableMenuItems hook that runs after them. They also cover the Open
 * Recent entries that pass their Index to one handler, command keys sent through Qt's shortcut
 * path, and Copy and Paste acting on the focused control. Tests that bind handlers or set the hook
 * remove them before they end.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "shell/app.h"
#include "shell_fixture.h"

// Declared by Qt's GUI library for its own test tools: delivers a key as the
// window system would, shortcut matching included.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace vesk {
namespace {

using test::ShellTest;

// One expected menu entry, compared field by field with the live item of the same name.
struct ItemRow {
  const char* Parent;  // "" for the menu bar
  const char* Name;
  const char* Text;
  const char* Keys;  // as Qt writes the shortcut
  // The item's Index property; only Open Recent's children have nonzero values, matching their
  // positions 0 to 2.
  int Index;
  // False only for FileSaveAs: a bound handler alone does not enable it.
  bool AutoEnable;
  MenuItemKind Kind;
};

using K = MenuItemKind;
// Rows with the same Parent are listed in the order their items must appear; a Text of "-" marks a
// separator.
const std::vector<ItemRow> kMenuTable = {
    {"", "FileMenu", "&File", "", 0, true, K::MenuItem},
    {"FileMenu", "FileOpen", "Open", "Ctrl+O", 0, true, K::MenuItem},
    {"FileMenu", "FileOpenRecent", "Open Recent", "", 0, true, K::MenuItem},
    {"FileOpenRecent", "OpenRecentFileName", "FileName", "", 0, true, K::MenuItem},
    {"FileOpenRecent", "UntitledSeparator7", "-", "", 1, true, K::MenuItem},
    {"FileOpenRecent", "OpenRecentClearMenu", "Clear Menu", "", 2, true, K::MenuItem},
    {"FileMenu", "UntitledSeparator3", "-", "", 0, true, K::MenuItem},
    {"FileMenu", "FileSaveAs", "Save As", "Ctrl+Shift+S", 0, false, K::MenuItem},
    {"FileMenu", "UntitledSeparator", "-", "", 0, true, K::MenuItem},
    {"FileMenu", "FileExport", "Export", "", 0, true, K::MenuItem},
    {"FileMenu", "UntitledSeparator0", "-", "", 0, true, K::MenuItem},
    {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", 0, true, K::QuitMenuItem},
    {"FileMenu", "FileAbout", "About", "", 0, true, K::AppleMenuItem},
    {"FileMenu", "FilePreferences", "Preferences", "Ctrl+,", 0, true, K::PrefsMenuItem},
    {"", "EditMenu", "&Edit", "", 0, true, K::MenuItem},
    {"EditMenu", "EditCopy", "Copy", "Ctrl+C", 0, true, K::MenuItem},
    {"EditMenu", "EditPaste", "Paste", "Ctrl+V", 0, true, K::MenuItem},
    {"", "GPSMenu", "&GPS", "", 0, true, K::MenuItem},
    {"GPSMenu", "GPSSystemInformation", "Information", "", 0, true, K::MenuItem},
    {"", "HelpMenu", "&Help", "", 0, true, K::MenuItem},
    {"HelpMenu", "HelpUserManual", "User Manual", "", 0, true, K::MenuItem},
    {"HelpMenu", "UntitledSeparator5", "-", "", 0, true, K::AppleMenuItem},
    {"HelpMenu", "UntitledSeparator6", "-", "", 0, true, K::AppleMenuItem},
    {"HelpMenu", "HelpCheckforUpdate", "Check for Update", "", 0, true, K::AppleMenuItem},
    {"HelpMenu", "UntitledSeparator8", "-", "", 0, true, K::AppleMenuItem},
};

// The names of the items directly under a menu (or the bar), in order.
std::vector<std::string> childNames(const QList<QAction*>& actions) {
  std::vector<std::string> names;
  // objectName is the item's name as written in the table.
  for (QAction* action : actions) names.push_back(action->objectName().toStdString());
  return names;
}

TEST_F(ShellTest, EveryMenuItemExistsByNameWithItsTextShortcutAndPlace) {
  MenuBar1Class& bar = MenuBar1();
  for (const ItemRow& row : kMenuTable) {
    SCOPED_TRACE(row.Name);
    // Find looks the item up by name anywhere under the bar.
    MenuItem* item = bar.Find(row.Name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text(), row.Text);
    // An empty Keys string gives an empty QKeySequence, so items listed without keys must have no
    // shortcut.
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromUtf8(row.Keys)));
    EXPECT_EQ(item->Index, row.Index);
    EXPECT_EQ(item->AutoEnable, row.AutoEnable);
    EXPECT_EQ(item->Kind(), row.Kind);
    // Separators are exactly the rows whose text is "-".
    EXPECT_EQ(item->isSeparator(), std::string(row.Text) == "-");
    if (item->isSeparator()) {
      EXPECT_TRUE(item->text().isEmpty());  // drawn as a line only
    }
  }
  // Each menu holds its rows in table order, and the bar its four menus.
  auto expected = [](const std::string& parent) {
    // Builds one parent's expected children by filtering the table in its order; the parent ""
    // gives the four menu titles.
    std::vector<std::string> names;
    for (const ItemRow& row : kMenuTable)
      if (parent == row.Parent) names.push_back(row.Name);
    return names;
  };
  EXPECT_EQ(childNames(bar.actions()), expected(""));
  // FileOpenRecent is checked as a menu too, since it has its own submenu.
  for (const char* menu : {"FileMenu", "FileOpenRecent", "EditMenu", "GPSMenu", "HelpMenu"}) {
    SCOPED_TRACE(menu);
    ASSERT_TRUE(bar.Find(menu)->HasSubmenu());
    EXPECT_EQ(childNames(bar.Find(menu)->Submenu().actions()), expected(menu));
  }
}

// Alt and a letter opens each menu: every title has its own letter.
TEST_F(ShellTest, EveryMenuHasAMnemonicOfItsOwn) {
  std::vector<QKeySequence> letters;
  for (QAction* menu : MenuBar1().actions()) {
    SCOPED_TRACE(menu->text().toStdString());
    // QKeySequence::mnemonic reads the letter after the & in the title, e.g. Alt+F for "&File".
    QKeySequence letter = QKeySequence::mnemonic(menu->text());
    ASSERT_FALSE(letter.isEmpty());
    // Counted before it is added, so a repeated letter shows up as 1.
    EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0);
    letters.push_back(letter);
  }
}

TEST_F(ShellTest, FindSearchesTheWholeTreeAndTheNamedAccessorsAgree) {
  // Clear Menu sits two levels down, as child 2 of Open Recent.
  EXPECT_EQ(FindMenuItem("OpenRecentClearMenu"), FileOpenRecent().Child(2));
  EXPECT_EQ(FindMenuItem("NoSuchItem"), nullptr);
  EXPECT_EQ(&FileOpen(), FindMenuItem("FileOpen"));
  EXPECT_EQ(&FileExport(), FindMenuItem("FileExport"));
  EXPECT_EQ(&HelpCheckforUpdate(), FindMenuItem("HelpCheckforUpdate"));
  EXPECT_EQ(&GPSSystemInformation(), FindMenuItem("GPSSystemInformation"));
  // The application's MenuBar pointer is this same bar.
  EXPECT_EQ(App().MenuBar, &MenuBar1());
}

TEST_F(ShellTest, UnboundItemsStayDisabledAndBindingEnablesThem) {
  MenuBar1Class& bar = MenuBar1();
  // With no handler bound, the enabling pass turns off the items that need one.
  bar.RunMenuEnabling();
  EXPECT_FALSE(FileOpen().isEnabled());
  EXPECT_FALSE(HelpCheckforUpdate().isEnabled());
  EXPECT_FALSE(FindMenuItem("FileSaveAs")->isEnabled());
  // The framework serves these itself.
  EXPECT_TRUE(FindMenuItem("FileQuit")->isEnabled());
  EXPECT_TRUE(EditCopy().isEnabled());
  EXPECT_TRUE(FileOpenRecent().isEnabled());
  // Choosing an item with no handler reports false.
  EXPECT_FALSE(bar.Choose(FileOpen()));

  bar.AddMenuHandler("FileOpen", [](int32_t) { return true; });
  bar.AddMenuHandler("FileSaveAs", [](int32_t) { return true; });
  bar.RunMenuEnabling();
  // FileOpen's AutoEnable is true, so its bound handler is enough to enable it.
  EXPECT_TRUE(FileOpen().isEnabled());
  // Only an enabling handler enables an item that does not enable itself.
  EXPECT_FALSE(FindMenuItem("FileSaveAs")->isEnabled());

  std::vector<std::string> seen;
  // The hook runs after the handler-based enabling: it sees FileSaveAs still off, and the state it
  // sets is kept.
  bar.ApplicationEnableMenuItems = [&] {
    seen.push_back(FindMenuItem("FileSaveAs")->isEnabled() ? "on" : "off");
    FindMenuItem("FileSaveAs")->setEnabled(true);
  };
  bar.RunMenuEnabling();
  // One run of the enabling calls the hook exactly once.
  EXPECT_EQ(seen, std::vector<std::string>{"off"});
  EXPECT_TRUE(FindMenuItem("FileSaveAs")->isEnabled());
  bar.ApplicationEnableMenuItems = nullptr;
  bar.RemoveMenuHandler("FileOpen");
  bar.RemoveMenuHandler("FileSaveAs");
}

TEST_F(ShellTest, ShowingAMenuRunsTheEnabling) {
  int runs = 0;
  MenuBar1().ApplicationEnableMenuItems = [&] { ++runs; };
  // Emitting aboutToShow by hand has the same effect as opening the menu; both the File menu and
  // the nested Open Recent menu trigger a run.
  emit FindMenuItem("FileMenu")->Submenu().aboutToShow();
  emit FileOpenRecent().Submenu().aboutToShow();
  EXPECT_EQ(runs, 2);
  MenuBar1().ApplicationEnableMenuItems = nullptr;
}

TEST_F(ShellTest, RecentEntriesAreServedByTheHandlerOfTheirNameWithTheirIndex) {
  std::vector<int32_t> chosen;
  // One handler serves every entry of this name and receives the entry's Index.
  MenuBar1().AddMenuHandler("OpenRecentFileName", [&](int32_t index) {
    chosen.push_back(index);
    return true;
  });
  // A new entry starts with the table's placeholder values: text "FileName", Index 0,
  // auto-enabled, no shortcut.
  auto* entry = new OpenRecentFileName();
  EXPECT_EQ(entry->Name(), "OpenRecentFileName");
  EXPECT_EQ(entry->Text(), "FileName");
  EXPECT_EQ(entry->Index, 0);
  EXPECT_TRUE(entry->AutoEnable);
  EXPECT_TRUE(entry->shortcut().isEmpty());
  entry->Index = 2;
  // In a menu text, && is a literal ampersand.
  entry->SetText("Trip && Back");
  FileOpenRecent().Insert(0, entry);
  EXPECT_EQ(FileOpenRecent().Child(0), entry);
  // Four children: the new entry plus the placeholder, separator and Clear Menu.
  EXPECT_EQ(FileOpenRecent().Count(), 4);

  // The enabling pass runs first, so the bound handler has enabled both entries before they are
  // triggered.
  MenuBar1().RunMenuEnabling();
  entry->trigger();
  FileOpenRecent().Child(1)->trigger();  // the placeholder entry
  // The new entry passes its Index 2, the placeholder its Index 0.
  EXPECT_EQ(chosen, (std::vector<int32_t>{2, 0}));
  MenuBar1().RemoveMenuHandler("OpenRecentFileName");
}

TEST_F(ShellTest, ACommandKeyRunsTheEnablingBeforeItChoosesItsItem) {
  Window1Class& window = Window1();
  window.show();
  QApplication::setActiveWindow(&window);
  window.PopupMenu1->setFocus();
  int opened = 0;
  MenuBar1().AddMenuHandler("FileOpen", [&](int32_t) { return ++opened, true; });
  // Disabled when bound: only the enabling that a key runs can enable it.
  FileOpen().setEnabled(false);
  // Delivers Ctrl+O the way the window system would, so Qt's shortcut matching finds FileOpen; the
  // enabling that the key runs turns it on before it is chosen.
  qt_sendShortcutOverrideEvent(static_cast<QObject*>(window.windowHandle()), 0, Qt::Key_O,
                               Qt::ControlModifier, QStringLiteral("o"), false, 1);
  EXPECT_EQ(opened, 1);

  // The one menu bar serves every window, as a Mac's does.
  QLineEdit other;
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus();
  qt_sendShortcutOverrideEvent(static_cast<QObject*>(other.windowHandle()), 0, Qt::Key_O, Qt::ControlModifier,
                               QStringLiteral("o"), false, 1);
  // A separate top-level window with no menu bar of its own still reaches the same FileOpen
  // handler.
  EXPECT_EQ(opened, 2);
  MenuBar1().RemoveMenuHandler("FileOpen");
}

TEST_F(ShellTest, CopyAndPasteGoToTheControlWithTheKeyboard) {
  QLineEdit edit;
  edit.show();
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &edit);
  edit.setText(QStringLiteral("N 47 30.000"));
  edit.selectAll();
  // Copy acts on the focused line edit's selection and puts it on the clipboard.
  EXPECT_TRUE(MenuBar1().Choose(EditCopy()));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("N 47 30.000"));
  QApplication::clipboard()->setText(QStringLiteral("E 8"));
  // The edit is cleared first, so its text afterwards is exactly what Paste inserted.
  edit.clear();
  EXPECT_TRUE(MenuBar1().Choose(EditPaste()));
  EXPECT_EQ(edit.text(), QStringLiteral("E 8"));
}

}  // namespace
}  // namespace vesk
