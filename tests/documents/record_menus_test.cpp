// The waypoint and route menus, the new empty document and the status line.
#include "documents/record_menus.h"

#include <QComboBox>
#include <QLabel>

#include "documents/document_fixture.h"
#include "documents/positions.h"
#include "documents/preference_state.h"
#include "documents/status_line.h"
#include "platform/number_format.h"
#include "shell/window1.h"
#include "sim/simulated_receiver.h"

namespace vesk {
namespace {

using test::DocumentTest;

// Reads each row's text together with its integer data tag, in menu order, so one comparison
// checks both; an empty menu gives an empty vector.
std::vector<std::pair<std::string, int>> rowsOf(const QComboBox& menu) {
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 0; i < menu.count(); ++i)
    rows.emplace_back(menu.itemText(i).toStdString(), menu.itemData(i).toInt());
  return rows;
}

TEST_F(DocumentTest, MenusListUpToTheFirstNamelessRecordWithTheirRowsAsTags) {
  SetWaypoints("D108", {sim::MakeWaypoint("D108", "A", 1, 1), sim::MakeWaypoint("D108", "", 2, 2),
                        sim::MakeWaypoint("D108", "C", 3, 3)});
  RouteTable table;
  std::string p = sim::MakeWaypoint("D108", "P", 0, 0);
  // Rows 0, 5 and 9 hold the headers R0, R5 and R9 with an empty waypoint column, and every other
  // row holds waypoint P under an empty header column, so the route menu's tags are the header
  // rows' table indices 0, 5 and 9, not 0, 1 and 2.
  for (int row = 0; row < 12; ++row)
    table.AppendRow(row == 0 || row == 5 || row == 9 ? sim::MakeRouteHeader("D202", 0, "R" + std::to_string(row)) : "",
                    row == 0 || row == 5 || row == 9 ? "" : p);
  SetRoutes("A200", "D202", table);

  Display_Waypoints();
  Display_Routes();
  Window1Class& w = Window1();
  // The waypoint menu stops at the nameless second waypoint, so C is never listed even though it
  // has a name.
  EXPECT_EQ(rowsOf(*w.PopupMenu2), (std::vector<std::pair<std::string, int>>{{"A", 0}}));
  EXPECT_EQ(rowsOf(*w.PopupMenu3),
            (std::vector<std::pair<std::string, int>>{{"R0", 0}, {"R5", 5}, {"R9", 9}}));
  EXPECT_EQ(w.PopupMenu2->currentIndex(), -1) << "the caller chooses the row";

  // A nameless route stops the route menu there; a refill replaces the rows.
  RouteArray.Rows[5][0] = sim::MakeRouteHeader("D202", 0, "");
  Display_Routes();
  EXPECT_EQ(rowsOf(*w.PopupMenu3), (std::vector<std::pair<std::string, int>>{{"R0", 0}}));
  // WaypointArray still holds its three records here, yet a zero count leaves the refilled menu
  // empty, so the count, not the array, sets how many rows are read.
  WaypointCount = 0;
  Display_Waypoints();
  EXPECT_EQ(w.PopupMenu2->count(), 0);
}

TEST_F(DocumentTest, NewEmptyDocumentKeepsTypesTableAndStandingText) {
  SetWaypoints("D108", {sim::MakeWaypoint("D108", "A", 1, 1)});
  SetRoutes("A201", "D202", {});
  // One hand-made route row and nonzero counts give Initialize_File something to clear.
  RouteArray.AppendRow("h", "");
  RouteCount = RouteRecordCount = 1;
  Display_Waypoints();
  Window1().PopupMenu2->setCurrentIndex(0);
  Window1().Label5->setText(QStringLiteral("1 waypoint and 1 route"));
  StatusText = "1 waypoint and 1 route";

  // The new document clears the records, counts, menu, selection, status label and change flag,
  // but keeps the record type, transfer protocol, protocol table and StatusText.
  Initialize_File();
  Window1Class& w = Window1();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Untitled"));
  EXPECT_EQ(w.PopupMenu2->count(), 0);
  EXPECT_EQ(w.PopupMenu2->currentIndex(), -1);
  EXPECT_TRUE(w.Label5->text().isEmpty());
  EXPECT_EQ(StatusText, "1 waypoint and 1 route");
  EXPECT_TRUE(WaypointArray.empty() && RouteArray.Empty());
  EXPECT_EQ(WaypointCount + RouteCount + RouteRecordCount, 0);
  EXPECT_FALSE(ChangeFlag);
  EXPECT_EQ(WaypointArrayRecordType, "D108");
  EXPECT_EQ(RouteArrayTransferProtocol, "A201");
  EXPECT_TRUE(ProtocolTable->Value("D108"));
}

TEST_F(DocumentTest, StatusTextCountsWaypointsAndRoutes) {
  struct Case {
    int32_t Waypoints, Routes;
    const char* Text;
  } cases[] = {{0, 0, "0 waypoints and 0 routes"}, {1, 1, "1 waypoint and 1 route"},
               {12, 3, "12 waypoints and 3 routes"}, {65535, 2, "65535 waypoints and 2 routes"}};
  for (const Case& c : cases) {
    WaypointCount = c.Waypoints;
    RouteCount = c.Routes;
    // Only StatusText is written; Label5 is left for the caller to set.
    Set_StatusText("RecordCount");
    EXPECT_EQ(StatusText, c.Text);
  }
  EXPECT_TRUE(Window1().Label5->text().isEmpty()) << "the status line itself is the caller's";
}

TEST_F(DocumentTest, StatusTextOfTheChosenWaypointAndRoute) {
  std::string a = sim::MakeWaypoint("D108", "A", 47.60621, -122.33207), b = sim::MakeWaypoint("D108", "B", 0, 1);
  SetWaypoints("D108", {a, b});
  RouteTable table;
  // SHORT has a single waypoint, so its distance is zero; LEG runs from O(0,0) to B(0,1), one
  // degree of longitude on the equator: 111.32 km, 60.11 nm or 69.17 mi.
  table.AppendRow(sim::MakeRouteHeader("D202", 0, "SHORT"), "");
  table.AppendRow("", a);
  table.AppendRow(sim::MakeRouteHeader("D202", 0, "LEG"), "");
  table.AppendRow("", sim::MakeWaypoint("D108", "O", 0, 0));
  table.AppendRow("", b);
  SetRoutes("A200", "D202", table);
  Display_Waypoints();
  Display_Routes();
  Window1Class& w = Window1();
  // The indices are menu rows, so row 1 is waypoint B and route LEG.
  w.PopupMenu2->setCurrentIndex(1);
  w.PopupMenu3->setCurrentIndex(1);

  PreferencePositionFormat = "Minutes";
  Set_StatusText("Position");
  EXPECT_EQ(StatusText, "Position: " + Get_Position(b, false));
  w.PopupMenu2->setCurrentIndex(0);
  Set_StatusText("Position");
  // 0.60621° × 60 = 36.373 minutes and 0.33207° × 60 = 19.924 minutes; the hemisphere letters
  // carry the signs.
  EXPECT_EQ(StatusText, "Position: 47°36.373' N 122°19.924' W");

  struct Unit {
    const char* Units;
    const char* Text;
  } units[] = {{"Metric", "Total distance: 111.32 km"},
               {"Nautical", "Total distance: 60.11 nm"},
               {"Statute", "Total distance: 69.17 mi"}};
  for (const Unit& u : units) {
    PreferenceUnits = u.Units;
    Set_StatusText("Distance");
    EXPECT_EQ(StatusText, u.Text);
  }
  // PreferenceUnits is still "Statute" from the loop's last case, so the zero distance of SHORT is
  // given in miles.
  w.PopupMenu3->setCurrentIndex(0);
  Set_StatusText("Distance");
  EXPECT_EQ(StatusText, "Total distance: 0.00 mi");
}

}  // namespace
}  // namespace vesk
