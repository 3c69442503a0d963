/*
 * Tests the export action of the main window: whether it is enabled for the chosen radio button
 * and the menus' contents, and which GPX file each choice writes, with the status line it leaves.
 * Each test fills the record tables through the GpxTest helpers, then mirrors them into PopupMenu2
 * and PopupMenu3, so the export reads its choice from the menus' item data.
 */
#include <QComboBox>
#include <QRadioButton>

#include "gpx_fixture.h"
#include "records/module_state.h"
#include "shell/file_export.h"
#include "shell/window1.h"

namespace vesk {
namespace {

using test::GpxTest;
using test::Nul;
using test::Wpt;

class FileExportTest : public GpxTest {
 protected:
  // The menus as the document fills them: row tags are the waypoint's index
  // and the route header's row.
  void FillMenus() {
    Window1Class& w = Window1();
    for (int32_t i = 0; i < static_cast<int32_t>(WaypointArray.size()); ++i)
      w.PopupMenu2->addItem(QStringLiteral("wpt"), i);
    // Only header rows have text in column 0, and point rows leave it empty, so each route adds
    // one item tagged with its header row: FIRST with two points and SECOND with one give tags 0
    // and 3.
    for (int32_t row = 0; row < RouteArray.RowCount(); ++row)
      if (!RouteArray.Rows[static_cast<std::size_t>(row)][0].empty())
        w.PopupMenu3->addItem(QStringLiteral("rte"), row);
  }

  const std::vector<Wpt> points{{"ONE", 1, 1}, {"TWO", 2, 2}};
};

TEST_F(FileExportTest, ExportIsAvailableWhenTheChosenKindHasRows) {
  struct Case {
    int Button;  // 1 Waypoint, 2 Route, 3 All waypoints && routes
    bool Waypoints;
    bool Routes;
    bool Enabled;
  };
  // Choices 1 and 2 need an item in their own menu, and the other menu does not help; choice 3
  // needs either menu to have one, and is off when both are empty.
  const Case cases[] = {
      {1, true, false, true},  {1, false, true, false}, {2, false, true, true}, {2, true, false, false},
      {3, true, false, true},  {3, false, true, true},  {3, true, true, true}, {3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Button << c.Waypoints << c.Routes);
    Window1Class& w = Window1();
    w.PopupMenu2->clear();
    w.PopupMenu3->clear();
    if (c.Waypoints) w.PopupMenu2->addItem(QStringLiteral("wpt"), 0);
    if (c.Routes) w.PopupMenu3->addItem(QStringLiteral("rte"), 0);
    (c.Button == 1 ? w.RadioButton1 : c.Button == 2 ? w.RadioButton2 : w.RadioButton3)->setChecked(true);
    EXPECT_EQ(Window1_FileExport_Enabled(), c.Enabled);
  }
}

TEST_F(FileExportTest, TheChosenWaypointOrRouteIsExported) {
  for (const Wpt& p : points) AddWaypoint(p);
  AddRoute(Nul("FIRST"), points);
  AddRoute(Nul("SECOND"), {points[1]});
  FillMenus();
  Window1Class& w = Window1();
  w.RadioButton1->setChecked(true);
  // Index 1 picks TWO, whose tag is waypoint index 1; for routes, index 1 picks SECOND, tagged
  // with header row 3.
  w.PopupMenu2->setCurrentIndex(1);
  EXPECT_TRUE(Window1_FileExport_Action());
  EXPECT_EQ(Status(), "Waypoint exported to TWO.gpx");
  w.RadioButton2->setChecked(true);
  w.PopupMenu3->setCurrentIndex(1);
  EXPECT_TRUE(Window1_FileExport_Action());
  EXPECT_EQ(Status(), "Route exported to SECOND.gpx");
  EXPECT_EQ(GpxFiles(), (std::vector<std::string>{"SECOND.gpx", "TWO.gpx"}));
  ExpectWaypointsReadBack("TWO.gpx", {points[1]});
  ExpectRoutePointsReadBack("SECOND.gpx", {points[1]});
}

// A document of routes alone: its routes, and no empty waypoint file.
TEST_F(FileExportTest, AllWithRoutesAloneWritesTheRoutesOnly) {
  AddRoute(Nul("FIRST"), points);
  FillMenus();
  Window1().RadioButton3->setChecked(true);
  ASSERT_TRUE(Window1_FileExport_Enabled());
  EXPECT_TRUE(Window1_FileExport_Action());
  EXPECT_EQ(GpxFiles(), std::vector<std::string>{"Routes.gpx"});
  EXPECT_EQ(Status(), "1 route exported to Routes.gpx");
  ExpectRoutePointsReadBack("Routes.gpx", points);
}

TEST_F(FileExportTest, AllWritesTheWaypointsThenTheRoutesWhenThereAreAny) {
  for (const Wpt& p : points) AddWaypoint(p);
  FillMenus();
  Window1().RadioButton3->setChecked(true);
  EXPECT_TRUE(Window1_FileExport_Action());
  EXPECT_EQ(GpxFiles(), std::vector<std::string>{"Waypoints.gpx"});
  EXPECT_EQ(Status(), "2 waypoints exported to Waypoints.gpx");

  // The second run finds Waypoints.gpx taken, so it writes Waypoints-1.gpx and then the routes;
  // the status line shows only the last file written.
  AddRoute(Nul("FIRST"), points);
  Window1().PopupMenu3->addItem(QStringLiteral("rte"), 0);
  EXPECT_TRUE(Window1_FileExport_Action());
  EXPECT_EQ(GpxFiles(), (std::vector<std::string>{"Routes.gpx", "Waypoints-1.gpx", "Waypoints.gpx"}));
  EXPECT_EQ(Status(), "1 route exported to Routes.gpx");
  ExpectWaypointsReadBack("Waypoints-1.gpx", points);
  ExpectRoutePointsReadBack("Routes.gpx", points);
}

}  // namespace
}  // namespace vesk
