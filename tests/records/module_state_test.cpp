/*
 * Checks that the globals of the records, link and preference modules start empty, zero, false or
 * null, and that the three reset functions bring them back to that state after each one has been
 * given a value. ExpectStateBeforeAnythingRuns holds the one list of expectations that both tests
 * use. The second test must call all three resets before the shared check.
 */
#include "records/module_state.h"

#include <gtest/gtest.h>

#include "device/link_state.h"
#include "documents/preference_defaults.h"
#include "documents/preference_state.h"

namespace vesk {
namespace {

// A global that is missing from this list is checked by neither test, so a reset that fails to
// clear it would go unnoticed.
void ExpectStateBeforeAnythingRuns() {
  EXPECT_TRUE(WaypointArray.empty());
  EXPECT_TRUE(WorkArray1.empty());
  EXPECT_EQ(RouteArray.RowCount(), 0);
  EXPECT_EQ(WorkArray2.RowCount(), 0);
  // A route table row has two columns, header and record, which is why each AppendRow call below
  // passes two strings.
  EXPECT_EQ(RouteTable::kColumnCount, 2);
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
  EXPECT_TRUE(PreferenceDocumentFolder.empty());
  EXPECT_EQ(PreferenceWaitTime, 0);
  EXPECT_FALSE(Preference_Defaults_Set());
}

// Run alone (as ctest runs it) this sees the state of a new process; in one
// process with the others it sees what their resets left.
TEST(ModuleState, StartsEmptyBeforeAnythingRuns) { ExpectStateBeforeAnythingRuns(); }

// The resets that tests start from give back the state of a new process.
TEST(ModuleState, TheResetsGiveBackTheStateBeforeAnythingRuns) {
  // Each global gets a value that differs from its starting one, so a reset that skips a global
  // makes the shared check fail.
  WaypointArray = {"W"};
  RouteArray.AppendRow("H", "");
  WorkArray2.AppendRow("", "P");
  WaypointCount = RouteCount = RouteRecordCount = 1;
  VeskVersionMajor = VeskVersionMinor = VeskVersionRevision = 1;
  WaypointRecordType = RouteRecordType = RouteLinkRecordType = WaypointArrayRecordType = "D108";
  Wpt_Type_Position = 25;
  Wpt_Type_Name_Flag = ChangeFlag = TraceFlag = true;
  ProtocolTable = std::make_unique<ProtocolDictionary>();
  TemplateTable = std::make_unique<TemplateDictionary>();
  D108ClassTable = std::make_unique<ClassDictionary>();
  M = std::make_unique<MemoryBlock>(4);
  CR = "\r";
  InBuffer = "\x10";
  TraceArray = {"line"};
  Pid_Records = 27;
  Set_Preference_Defaults();
  RecentFileArray = {"/a.Vesk"};
  // The check only needs all three resets together to clear everything set above; it does not show
  // which reset clears which global.
  ResetModuleState();
  ResetLinkState();
  ResetPreferenceState();
  ExpectStateBeforeAnythingRuns();
}

}  // namespace
}  // namespace vesk
