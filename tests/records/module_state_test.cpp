#include "records/module_state.h"

#include <gtest/gtest.h>

#include "device/link_state.h"
#include "documents/preference_state.h"

namespace vesk {
namespace {

// Each test runs in a process of its own, so this sees the state before
// anything has run.
TEST(ModuleState, StartsEmptyBeforeAnythingRuns) {
  EXPECT_TRUE(WaypointArray.empty());
  EXPECT_TRUE(WorkArray1.empty());
  EXPECT_EQ(RouteArray.RowCount(), 0);
  EXPECT_EQ(WorkArray2.RowCount(), 0);
  EXPECT_EQ(RouteTable::ColumnCount, 2);
  EXPECT_TRUE(RecentFileArray.empty());
  EXPECT_TRUE(TraceArray.empty());
  EXPECT_EQ(WaypointCount, 0);
  EXPECT_EQ(RouteCount, 0);
  EXPECT_EQ(RouteRecordCount, 0);
  EXPECT_EQ(VeskVersionMajor, 0);
  EXPECT_EQ(VeskVersionMinor, 0);
  EXPECT_EQ(VeskVersionRevision, 0);
  EXPECT_TRUE(WaypointRecordType.empty());
  EXPECT_TRUE(RouteRecordType.empty());
  EXPECT_TRUE(RouteLinkRecordType.empty());
  EXPECT_TRUE(WaypointArrayRecordType.empty());
  EXPECT_EQ(Wpt_Type_Position, 0);
  EXPECT_FALSE(Wpt_Type_Name_Flag);
  EXPECT_FALSE(ChangeFlag);
  EXPECT_FALSE(TraceFlag);
  EXPECT_EQ(ProtocolTable, nullptr);
  EXPECT_EQ(TemplateTable, nullptr);
  EXPECT_EQ(D108ClassTable, nullptr);
  EXPECT_EQ(M, nullptr);
  EXPECT_TRUE(CR.empty());
  EXPECT_TRUE(InBuffer.empty());
  EXPECT_EQ(Pid_Records, 0);
}

}  // namespace
}  // namespace vesk
