#pragma once
// A list of rows with text cells in fixed columns, as the report windows show
// it: no heading row, no grid, one row selectable at a time.
#include <QTreeWidget>
#include <vector>

namespace vesk {

// The framework's alignment values of a column.
enum class ColumnAlign { Default = 0, Left = 1, Center = 2, Right = 3 };

class ListBox : public QTreeWidget {
  Q_OBJECT

 public:
  ListBox(int columnCount, QWidget* parent = nullptr);

  // Sets a column's alignment, for the rows there and the rows to come.
  void SetColumnAlignment(int column, ColumnAlign align);
  ColumnAlign ColumnAlignment(int column) const;

  // Appends a row whose column 0 holds text; LastIndex is then its index.
  void AddRow(const QString& text);
  int LastIndex() const { return lastIndex_; }
  int ListCount() const { return topLevelItemCount(); }

  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);

  // The selected row, -1 for none.
  int ListIndex() const;
  void SetListIndex(int row);

 private:
  std::vector<ColumnAlign> aligns_;
  int lastIndex_ = -1;
};

}  // namespace vesk
