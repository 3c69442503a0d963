/*
 * ListBox stores one alignment per column in aligns_, which the constructor sizes to the column
 * count. AddRow gives each new row the stored alignments, and SetColumnAlignment rewrites them on
 * every existing row, so all rows match what is stored. Cells are read and written by row and
 * column; a row out of range reads as an empty string and ignores writes. Selection is one whole
 * row at a time, read back as the index of the selected item.
 */
#include "platform/list_box.h"

#include <QHeaderView>

namespace vesk {

namespace {
// Default and Left both give left alignment; every case is centred vertically.
Qt::Alignment qtAlignment(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}
}  // namespace

ListBox::ListBox(int columnCount, QWidget* parent)
    : QTreeWidget(parent), aligns_(static_cast<std::size_t>(columnCount), ColumnAlign::Default) {
  setColumnCount(columnCount);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setDragEnabled(false);
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->setStretchLastSection(false);
}

void ListBox::SetColumnAlignment(int column, ColumnAlign align) {
  // Columns out of range are ignored, which keeps the index into aligns_ within its size.
  if (column < 0 || column >= columnCount()) return;
  aligns_[static_cast<std::size_t>(column)] = align;
  for (int row = 0; row < topLevelItemCount(); ++row) topLevelItem(row)->setTextAlignment(column, qtAlignment(align));
}

ColumnAlign ListBox::ColumnAlignment(int column) const {
  if (column < 0 || column >= columnCount()) return ColumnAlign::Default;
  return aligns_[static_cast<std::size_t>(column)];
}

void ListBox::AddRow(const QString& text) {
  auto* item = new QTreeWidgetItem();
  // Every column is aligned before any text is set, so text later put in by SetCell already shows
  // aligned.
  for (int column = 0; column < columnCount(); ++column)
    item->setTextAlignment(column, qtAlignment(aligns_[static_cast<std::size_t>(column)]));
  item->setText(0, text);
  addTopLevelItem(item);
  // The new row is always the last one; after three AddRow calls lastIndex_ is 2.
  lastIndex_ = topLevelItemCount() - 1;
}

QString ListBox::Cell(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  // topLevelItem gives null for a row out of range, which reads as an empty string.
  return item ? item->text(column) : QString();
}

void ListBox::SetCell(int row, int column, const QString& text) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

int ListBox::ListIndex() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::SetListIndex(int row) {
  if (QTreeWidgetItem* item = topLevelItem(row)) {
    // setCurrentItem moves the current item; setSelected makes sure that row is also selected.
    setCurrentItem(item);
    item->setSelected(true);
  } else {
    // Any row out of range, -1 included, leaves nothing selected, so ListIndex then reads -1.
    clearSelection();
  }
}

}  // namespace vesk
