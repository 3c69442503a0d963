#pragma once
// A table of rows with two String columns. Column 0 of a route's first row
// holds its header record; column 1 of each following row a route waypoint
// or route link record.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

using RouteRow = std::array<std::string, 2>;

struct RouteTable {
  std::vector<RouteRow> Rows;

  static constexpr int32_t kColumnCount = 2;
  int32_t RowCount() const { return static_cast<int32_t>(Rows.size()); }
  bool Empty() const { return Rows.empty(); }
  // No rows; the two columns remain.
  void Clear() { Rows.clear(); }
  void AppendRow(std::string column0, std::string column1) {
    Rows.push_back({std::move(column0), std::move(column1)});
  }
};

}  // namespace vesk
