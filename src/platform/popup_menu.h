#pragma once
// Rows of a popup menu (a QComboBox) with a row tag each: the tag is the row's
// item data, as addItem(text, tag) stores it. A whole fill is one model reset,
// so tens of thousands of rows cost milliseconds, and runs no change handler.
#include <QAbstractListModel>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;

namespace vesk {

struct MenuRow {
  std::string Text;  // bytes, shown as screen text
  int32_t Tag = 0;
};

class RowTagModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void SetRows(std::vector<MenuRow> rows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  struct Row {
    QString Text;
    int32_t Tag = 0;
  };
  std::vector<Row> rows_;
};

// Gives the menu a row-tag model (the menu's rows are then kept by it).
void UseRowTagModel(QComboBox& menu);
// Replaces the menu's rows; no row is chosen afterwards, and the menu's
// signals stay quiet during the fill.
void FillPopupMenu(QComboBox& menu, std::vector<MenuRow> rows);
// The tag of the chosen row, or -1 when no row is chosen.
int32_t ChosenRowTag(const QComboBox& menu);

}  // namespace vesk
