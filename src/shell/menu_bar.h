#pragma once
// The one menu bar, with the File, Edit, GPS and Help menus. Handlers are
// bound to item names; an item is found by name anywhere in the tree.
#include <QMenuBar>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dictionary.h"
#include "shell/menu_item.h"

namespace vesk {

// A window whose enabling handler runs before a menu shows while it is the
// front window.
class MenuEnablingWindow {
 public:
  virtual ~MenuEnablingWindow() = default;
  virtual void Event_EnableMenuItems() = 0;
};

// A menu handler gets the chosen item's Index and returns true when it has
// handled the command.
using MenuHandler = std::function<bool(int32_t index)>;

class MenuBar1Class : public QMenuBar {
  Q_OBJECT

 public:
  MenuBar1Class();
  ~MenuBar1Class() override;

  // The builders of the File, Edit, GPS and Help menus.
  void Untitled0();
  void Untitled2();
  void Untitled3();
  void Untitled4();

  // The item with this name, submenus included; nothing when there is none.
  MenuItem* Find(const std::string& name) const;

  // Binds a handler to an item name; an empty handler declares the name
  // without serving it, and its items stay disabled.
  void AddMenuHandler(const std::string& name, MenuHandler handler);
  void RemoveMenuHandler(const std::string& name);
  bool HasMenuHandler(const std::string& name) const;
  // The names in the order they were bound.
  std::vector<std::string> MenuHandlerNames() const;

  // Makes the item's choice run the handler bound to its name.
  void InstallClone(MenuItem* item);
  // What choosing the item does; true when something handled it.
  bool Choose(MenuItem& item);

  // Before a menu shows: items that serve a command and enable by themselves
  // are enabled, the others disabled; then the enabling handlers run.
  void RunMenuEnabling();
  // The application's enabling handler, run after the automatic enabling and
  // before the front window's.
  std::function<void()> ApplicationEnableMenuItems;

 private:
  struct Row;
  void build(const std::vector<Row>& rows);
  bool serves(const MenuItem& item) const;

  Dictionary<std::string, MenuHandler> handlers_;
};

// The menu bar, built on the first call.
MenuBar1Class& MenuBar1();
bool MenuBar1Exists();
void ReleaseMenuBar1();

// The application's menu bar searched by name.
MenuItem* FindMenuItem(const std::string& name);

// Items that other parts of the program reach by name.
MenuItem& FileOpen();
MenuItem& FileOpenRecent();
MenuItem& FileExport();
MenuItem& FileAbout();
MenuItem& FilePreferences();
MenuItem& EditCopy();
MenuItem& EditPaste();
MenuItem& GPSSystemInformation();
MenuItem& HelpCheckforUpdate();

}  // namespace vesk
