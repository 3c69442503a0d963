/*
 * RowTagModel keeps each row's text and integer tag and serves the tag under Qt::UserRole, the
 * role QComboBox::itemData reads by default. ChosenRowTag therefore works the same for this model
 * and for a menu filled by addItem. SetRows swaps every row inside one model reset. FillPopupMenu
 * uses SetRows when the menu's model is a RowTagModel, and otherwise falls back to clear and
 * addItem.
 */
#include "platform/popup_menu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/text.h"

namespace vesk {

void RowTagModel::SetRows(std::vector<MenuRow> rows) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(rows.size());
  // Text is converted to screen text once, here, so data() returns the stored QString as it is.
  for (MenuRow& row : rows) rows_.push_back({ToScreenText(row.Text), row.Tag});
  endResetModel();
}

int RowTagModel::rowCount(const QModelIndex& parent) const {
  // In a flat list only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RowTagModel::data(const QModelIndex& index, int role) const {
  // A row past the end gives an empty QVariant instead of indexing out of range.
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) return row.Text;
  if (role == Qt::UserRole) return row.Tag;
  return {};
}

bool RowTagModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return false;
  Row& row = rows_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    row.Text = value.toString();
  else if (role == Qt::UserRole)
    row.Tag = value.toInt();
  else
    return false;
  // Only the role that changed is reported, for this one cell.
  emit dataChanged(index, index, {role});
  return true;
}

bool RowTagModel::insertRows(int row, int count, const QModelIndex& parent) {
  // row may equal the size, which appends. The new rows have empty text and tag 0.
  if (parent.isValid() || row < 0 || row > static_cast<int>(rows_.size()) || count < 1) return false;
  beginInsertRows(parent, row, row + count - 1);
  rows_.insert(rows_.begin() + row, static_cast<size_t>(count), Row{});
  endInsertRows();
  return true;
}

bool RowTagModel::removeRows(int row, int count, const QModelIndex& parent) {
  // The whole range must exist: row 2 with count 3 needs at least 5 rows.
  if (parent.isValid() || row < 0 || count < 1 || row + count > static_cast<int>(rows_.size())) return false;
  beginRemoveRows(parent, row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  endRemoveRows();
  return true;
}

// The menu is the model's parent, so Qt deletes the model with the menu.
void UseRowTagModel(QComboBox& menu) { menu.setModel(new RowTagModel(&menu)); }

void FillPopupMenu(QComboBox& menu, std::vector<MenuRow> rows) {
  // The menu's signals stay blocked until return, which also covers the index change below.
  QSignalBlocker quiet(&menu);
  if (auto* model = qobject_cast<RowTagModel*>(menu.model())) {
    model->SetRows(std::move(rows));
  } else {
    menu.clear();
    for (const MenuRow& row : rows) menu.addItem(ToScreenText(row.Text), row.Tag);
  }
  // Whatever row the fill made current, -1 leaves no row chosen.
  menu.setCurrentIndex(-1);
}

int32_t ChosenRowTag(const QComboBox& menu) {
  // A row whose tag is -1 reads the same as no row chosen.
  if (menu.currentIndex() < 0) return -1;
  return menu.itemData(menu.currentIndex()).toInt();
}

}  // namespace vesk
