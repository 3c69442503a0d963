/*
 * Fills the main window's waypoint and route popup menus from the record data, and clears both
 * menus and the data for a new document.
 */
#include "documents/record_menus.h"

#include <QComboBox>
#include <QLabel>

#include "platform/popup_menu.h"
#include "platform/ticks.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "shell/window1.h"

namespace vesk {

void Display_Waypoints() {
  std::vector<MenuRow> rows;
  // Bounded by both the count and the array's size.
  for (int32_t i = 0; i < WaypointCount && i < static_cast<int32_t>(WaypointArray.size()); ++i) {
    std::string name = Get_Waypoint_Name(WaypointArray[static_cast<size_t>(i)]);
    // The first empty name ends the list, and no later waypoint is shown.
    if (name.empty()) break;
    // Each row carries its waypoint's index.
    rows.push_back({std::move(name), i});
  }
  FillPopupMenu(*Window1().PopupMenu2, std::move(rows));
}

void Display_Routes() {
  std::vector<MenuRow> rows;
  for (int32_t j = 0; j < RouteArray.RowCount(); ++j) {
    const std::string& header = RouteArray.Rows[static_cast<size_t>(j)][0];
    // Rows without a header are skipped, but an empty name stops the list.
    if (header.empty()) continue;
    std::string name = Get_Route_Name(header);
    if (name.empty()) break;
    rows.push_back({std::move(name), j});
  }
  FillPopupMenu(*Window1().PopupMenu3, std::move(rows));
}

void Initialize_File() {
  Window1Class& window = Window1();
  window.setWindowTitle(QStringLiteral("Untitled"));
  FillPopupMenu(*window.PopupMenu2, {});
  FillPopupMenu(*window.PopupMenu3, {});
  window.Label5->setText(QString());
  window.repaint();
  // Lets the cleared window show before the data is reset.
  DoEvents();
  ChangeFlag = false;
  WaypointCount = 0;
  WaypointArray.clear();
  RouteCount = 0;
  RouteRecordCount = 0;
  RouteArray.Clear();
}

}  // namespace vesk
