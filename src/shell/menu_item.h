#pragma once
// Menu items. Every item has a name (its objectName) by which handlers are
// bound and the item is found; an item with a submenu is a menu title.
#include <QAction>
#include <cstdint>
#include <string>

class QMenu;

namespace vesk {

// Items of the last three kinds belong in a Mac application menu; here they
// stay in the menu that holds them.
enum class MenuItemKind { MenuItem, AppleMenuItem, PrefsMenuItem, QuitMenuItem };

class MenuItem : public QAction {
  Q_OBJECT

 public:
  explicit MenuItem(MenuItemKind kind = MenuItemKind::MenuItem, QObject* parent = nullptr);

  MenuItemKind Kind() const { return kind_; }
  std::string Name() const { return objectName().toStdString(); }
  void SetName(const std::string& name) { setObjectName(QString::fromStdString(name)); }
  // "-" makes a separator; "&&" shows one "&".
  void SetText(const std::string& text);
  std::string Text() const;
  // In the notation "Cmd+O", "Cmd+Shift+S"; the Command key is Ctrl here.
  void SetKeyboardShortcut(const std::string& shortcut);

  // True: enabled by itself before a menu shows, when something serves it.
  bool AutoEnable = true;
  // Handed to the item's handler.
  int32_t Index = 0;

  // The item's submenu, created on first request.
  QMenu& Submenu();
  bool HasSubmenu() const;
  int32_t Count() const;
  MenuItem* Child(int32_t i) const;
  void Append(MenuItem* item);
  void Insert(int32_t position, MenuItem* item);
  void Remove(int32_t position);

 private:
  MenuItemKind kind_;
};

// The entries of File > Open Recent. Every entry is named
// "OpenRecentFileName", so the one handler bound to that name serves all of
// them; its Index says which document was chosen.
class OpenRecentFileName : public MenuItem {
  Q_OBJECT

 public:
  explicit OpenRecentFileName(QObject* parent = nullptr);
};

}  // namespace vesk
