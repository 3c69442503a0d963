/*
 * Builds the application's single menu bar from row tables and routes each chosen item by its
 * name. Every installed item's triggered signal calls Choose, which handles Quit, Copy and Paste
 * itself and looks up the rest in a name-keyed handler dictionary. Before any submenu shows,
 * RunMenuEnabling enables the items that something serves, then runs the application's and the
 * front window's enabling handlers. The bar lives behind a pointer that MenuBar1 sets on first use
 * and the destructor clears.
 */
#include "shell/menu_bar.h"

#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

#include "platform/display_events.h"
#include "shell/unhandled_error.h"

namespace vesk {

namespace {
// Set by MenuBar1() only after construction has finished, so no bar counts as existing while the
// builders run.
MenuBar1Class* instance = nullptr;

// Copy and Paste are the framework's standard editing: they go to the control
// that has the keyboard, when it can copy or paste.
bool standardEditing(const char* method) {
  QWidget* focus = QApplication::focusWidget();
  // The focus widget must declare a no-argument method of that name, as QLineEdit does with copy()
  // and paste(); otherwise the item counts as unhandled.
  if (!focus || focus->metaObject()->indexOfMethod(QByteArray(method) + "()") < 0) return false;
  return QMetaObject::invokeMethod(focus, method);
}

bool isStandardEditing(const std::string& name) { return name == "EditCopy" || name == "EditPaste"; }

// Items that quit or open a document: their keys wait for the end of a
// transfer rather than being dropped with the other keys.
bool isRequest(const MenuItem& item) {
  return item.Kind() == MenuItemKind::QuitMenuItem || item.Name() == "FileOpen" || item.Name() == "OpenRecentFileName";
}

// Only visible top-level windows are asked; with two windows where the second refuses, the first
// stays closed and the application keeps running.
void quitApplication() {
  // Closing each window may be refused (unsaved changes); then nothing quits.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && !window->close()) return;
  QCoreApplication::quit();
}

template <typename Visit>
void forEachItem(const QList<QAction*>& actions, const Visit& visit) {
  for (QAction* action : actions) {
    auto* item = qobject_cast<MenuItem*>(action);
    if (!item) continue;
    visit(*item);
    if (item->menu()) forEachItem(item->menu()->actions(), visit);
  }
}
}  // namespace

// One menu entry as the builders list it; a row must come after the row of the menu it names, or
// Find cannot see that menu.
struct MenuBar1Class::Row {
  const char* Menu;  // the name of the menu that takes the item; empty for the bar
  const char* Name;
  MenuItemKind Kind;
  const char* Text;
  const char* Shortcut;
  int32_t Index;  // -1: the item has none
  bool AutoEnable;
};

MenuBar1Class::MenuBar1Class() {
  setObjectName(QStringLiteral("MenuBar1"));
  Untitled0();
  Untitled2();
  Untitled3();
  Untitled4();
}

MenuBar1Class::~MenuBar1Class() {
  if (instance == this) instance = nullptr;
}

void MenuBar1Class::build(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    auto* item = new MenuItem(row.Kind, this);
    item->SetName(row.Name);
    item->AutoEnable = row.AutoEnable;
    if (row.Index >= 0) item->Index = row.Index;
    item->SetText(row.Text);
    item->SetKeyboardShortcut(row.Shortcut);
    InstallClone(item);
    // An empty Menu makes a bar title; giving it a submenu now lets the later rows find it and
    // append to it.
    if (*row.Menu == '\0') {
      item->Submenu();
      addAction(item);
    } else {
      // Append gives the named item a submenu on first use, so FileOpenRecent becomes a title when
      // its first row, OpenRecentFileName, arrives.
      Find(row.Menu)->Append(item);
    }
    // Items whose handler is not yet bound start disabled until RunMenuEnabling runs; FileSaveAs,
    // with AutoEnable false, stays off unless an enabling handler turns it on.
    item->setEnabled(serves(*item) && item->AutoEnable);
  }
}

void MenuBar1Class::Untitled0() {
  using K = MenuItemKind;
  build({
      {"", "FileMenu", K::MenuItem, "&File", "", -1, true},
      {"FileMenu", "FileOpen", K::MenuItem, "Open", "Cmd+O", -1, true},
      {"FileMenu", "FileOpenRecent", K::MenuItem, "Open Recent", "", -1, true},
      {"FileOpenRecent", "OpenRecentFileName", K::MenuItem, "FileName", "", 0, true},
      {"FileOpenRecent", "UntitledSeparator7", K::MenuItem, "-", "", 1, true},
      {"FileOpenRecent", "OpenRecentClearMenu", K::MenuItem, "Clear Menu", "", 2, true},
      {"FileMenu", "UntitledSeparator3", K::MenuItem, "-", "", -1, true},
      {"FileMenu", "FileSaveAs", K::MenuItem, "Save As", "Cmd+Shift+S", -1, false},
      {"FileMenu", "UntitledSeparator", K::MenuItem, "-", "", -1, true},
      {"FileMenu", "FileExport", K::MenuItem, "Export", "", -1, true},
      {"FileMenu", "UntitledSeparator0", K::MenuItem, "-", "", -1, true},
      {"FileMenu", "FileQuit", K::QuitMenuItem, "Quit", "Cmd+Q", -1, true},
      {"FileMenu", "FileAbout", K::AppleMenuItem, "About", "", -1, true},
      {"FileMenu", "FilePreferences", K::PrefsMenuItem, "Preferences", "Cmd+,", -1, true},
  });
}

void MenuBar1Class::Untitled2() {
  using K = MenuItemKind;
  build({
      {"", "EditMenu", K::MenuItem, "&Edit", "", -1, true},
      {"EditMenu", "EditCopy", K::MenuItem, "Copy", "Cmd+C", -1, true},
      {"EditMenu", "EditPaste", K::MenuItem, "Paste", "Cmd+V", -1, true},
  });
}

void MenuBar1Class::Untitled3() {
  using K = MenuItemKind;
  build({
      {"", "GPSMenu", K::MenuItem, "&GPS", "", -1, true},
      {"GPSMenu", "GPSSystemInformation", K::MenuItem, "Information", "", -1, true},
  });
}

void MenuBar1Class::Untitled4() {
  using K = MenuItemKind;
  build({
      {"", "HelpMenu", K::MenuItem, "&Help", "", -1, true},
      {"HelpMenu", "HelpUserManual", K::MenuItem, "User Manual", "", -1, true},
      {"HelpMenu", "UntitledSeparator5", K::AppleMenuItem, "-", "", -1, true},
      {"HelpMenu", "UntitledSeparator6", K::AppleMenuItem, "-", "", -1, true},
      {"HelpMenu", "HelpCheckforUpdate", K::AppleMenuItem, "Check for Update", "", -1, true},
      {"HelpMenu", "UntitledSeparator8", K::AppleMenuItem, "-", "", -1, true},
  });
}

// Keeps the first match in depth-first menu order, so among several OpenRecentFileName entries the
// topmost wins; the walk still visits every item.
MenuItem* MenuBar1Class::Find(const std::string& name) const {
  MenuItem* found = nullptr;
  QString key = QString::fromStdString(name);
  forEachItem(actions(), [&](MenuItem& item) {
    if (!found && item.objectName() == key) found = &item;
  });
  return found;
}

void MenuBar1Class::AddMenuHandler(const std::string& name, MenuHandler handler) {
  handlers_.SetValue(name, std::move(handler));
}

void MenuBar1Class::RemoveMenuHandler(const std::string& name) {
  if (handlers_.HasKey(name)) handlers_.Remove(name);
}

bool MenuBar1Class::HasMenuHandler(const std::string& name) const {
  // A bound but empty function counts as no handler, so Choose returns false for it and serves()
  // leaves its items disabled.
  return handlers_.HasKey(name) && static_cast<bool>(handlers_.Value(name));
}

std::vector<std::string> MenuBar1Class::MenuHandlerNames() const {
  std::vector<std::string> names;
  for (const auto& entry : handlers_.Entries()) names.push_back(entry.first);
  return names;
}

void MenuBar1Class::InstallClone(MenuItem* item) {
  // The property makes a second install do nothing, so one choice never runs the handler twice.
  if (item->property("vesk_installed").toBool()) return;
  item->setProperty("vesk_installed", true);
  if (isRequest(*item)) HoldDuringWaits(*item);
  QObject::connect(item, &QAction::triggered, this, [this, item] { Choose(*item); });
}

bool MenuBar1Class::Choose(MenuItem& item) {
  // Quit is recognised by kind before any handler lookup, so a handler bound to a quit item's name
  // is never run.
  if (item.Kind() == MenuItemKind::QuitMenuItem) {
    quitApplication();
    return true;
  }
  std::string name = item.Name();
  if (name == "EditCopy") return standardEditing("copy");
  if (name == "EditPaste") return standardEditing("paste");
  if (!HasMenuHandler(name)) return false;
  // Copied: the handler may rebind its own name.
  MenuHandler handler = handlers_.Value(name);
  // Starts true, so the result is true unless the handler ran and returned false.
  bool handled = true;
  Run_Guarded([&] { handled = handler(item.Index); });
  return handled;
}

// Titles, separators, Quit and Copy/Paste serve themselves; any other item needs a non-empty
// handler under its name.
bool MenuBar1Class::serves(const MenuItem& item) const {
  return item.HasSubmenu() || item.isSeparator() || item.Kind() == MenuItemKind::QuitMenuItem ||
         isStandardEditing(item.Name()) || HasMenuHandler(item.Name());
}

void MenuBar1Class::RunMenuEnabling() {
  // Runs on every submenu's aboutToShow, so enabling reflects the handlers bound at that moment.
  forEachItem(actions(), [this](MenuItem& item) { item.setEnabled(item.AutoEnable && serves(item)); });
  if (ApplicationEnableMenuItems) ApplicationEnableMenuItems();
  if (auto* front = dynamic_cast<MenuEnablingWindow*>(QApplication::activeWindow()))
    front->Event_EnableMenuItems();
}

MenuBar1Class& MenuBar1() {
  if (!instance) instance = new MenuBar1Class();
  return *instance;
}

bool MenuBar1Exists() { return instance != nullptr; }

void ReleaseMenuBar1() {
  if (!instance) return;
  // A window that holds the bar must not delete it a second time.
  instance->setParent(nullptr);
  // The destructor resets instance, so MenuBar1Exists turns false and the next MenuBar1() builds a
  // fresh bar.
  delete instance;
}

MenuItem* FindMenuItem(const std::string& name) { return MenuBar1().Find(name); }

namespace {
// Dereferences the search result, so the name must be one that the builders created.
MenuItem& item(const char* name) { return *MenuBar1().Find(name); }
}  // namespace

MenuItem& FileOpen() { return item("FileOpen"); }
MenuItem& FileOpenRecent() { return item("FileOpenRecent"); }
MenuItem& FileExport() { return item("FileExport"); }
MenuItem& FileAbout() { return item("FileAbout"); }
MenuItem& FilePreferences() { return item("FilePreferences"); }
MenuItem& EditCopy() { return item("EditCopy"); }
MenuItem& EditPaste() { return item("EditPaste"); }
MenuItem& GPSSystemInformation() { return item("GPSSystemInformation"); }
MenuItem& HelpCheckforUpdate() { return item("HelpCheckforUpdate"); }

}  // namespace vesk
