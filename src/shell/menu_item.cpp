/*
 * Wraps QAction as a named menu item that can also be a menu title, creating its submenu on demand
 * and wiring that submenu to rerun the bar's menu enabling before it shows.
 */
#include "shell/menu_item.h"

#include <QKeySequence>
#include <QMenu>

#include "shell/menu_bar.h"

namespace vesk {

MenuItem::MenuItem(MenuItemKind kind, QObject* parent) : QAction(parent), kind_(kind) {
  // NoRole keeps Qt from moving items such as Quit or Preferences into the macOS application menu
  // by their text.
  setMenuRole(QAction::NoRole);
}

void MenuItem::SetText(const std::string& text) {
  // A separator draws no text here; its Text stays "-".
  setSeparator(text == "-");
  setText(isSeparator() ? QString() : QString::fromStdString(text));
}

std::string MenuItem::Text() const { return isSeparator() ? "-" : text().toStdString(); }

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
  QString keys = QString::fromStdString(shortcut);
  keys.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
  setShortcut(QKeySequence(keys));
  // One menu bar serves every window, so its keys work in every window.
  setShortcutContext(Qt::ApplicationShortcut);
}

QMenu& MenuItem::Submenu() {
  if (!menu()) {
    // Owned by the bar or menu that owns the item.
    auto* submenu = new QMenu(qobject_cast<QWidget*>(parent()));
    submenu->setObjectName(objectName());
    setMenu(submenu);
    // Every submenu, at any depth, refreshes enabling before it opens; the guard skips this while
    // no bar exists.
    QObject::connect(submenu, &QMenu::aboutToShow, [] {
      if (MenuBar1Exists()) MenuBar1().RunMenuEnabling();
    });
  }
  return *menu();
}

bool MenuItem::HasSubmenu() const { return menu() != nullptr; }

int32_t MenuItem::Count() const { return menu() ? static_cast<int32_t>(menu()->actions().size()) : 0; }

MenuItem* MenuItem::Child(int32_t i) const {
  if (!menu() || i < 0 || i >= Count()) return nullptr;
  return qobject_cast<MenuItem*>(menu()->actions().at(i));
}

void MenuItem::Append(MenuItem* item) {
  Submenu().addAction(item);
  if (!item->parent()) item->setParent(&Submenu());
}

void MenuItem::Insert(int32_t position, MenuItem* item) {
  QMenu& submenu = Submenu();
  // An out-of-range position passes no action, and insertAction then appends the item at the end.
  QAction* before = position >= 0 && position < Count() ? submenu.actions().at(position) : nullptr;
  submenu.insertAction(before, item);
  if (!item->parent()) item->setParent(&submenu);
}

void MenuItem::Remove(int32_t position) {
  MenuItem* item = Child(position);
  if (!item) return;
  menu()->removeAction(item);
  // Items owned elsewhere are only detached; deletion of the submenu's own items is deferred to
  // the event loop.
  if (item->parent() == menu()) item->deleteLater();
}

OpenRecentFileName::OpenRecentFileName(QObject* parent) : MenuItem(MenuItemKind::MenuItem, parent) {
  SetName("OpenRecentFileName");
  AutoEnable = true;
  Index = 0;
  SetText("FileName");
  SetKeyboardShortcut("");
  // Installed at once, so each new recent-file entry runs the shared handler when chosen.
  MenuBar1().InstallClone(this);
}

}  // namespace vesk
