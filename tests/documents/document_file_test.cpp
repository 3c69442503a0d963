// The document file: what Save As writes, what Open reads back, the files it
// refuses, and the save-changes prompt.
#include "documents/document_file.h"

#include <QComboBox>
#include <QLabel>
#include <filesystem>

#include "device/protocol_table.h"
#include "documents/document_fixture.h"
#include "documents/fifo_guard.h"
#include "documents/preference_state.h"
#include "documents/record_menus.h"
#include "shell/window1.h"
#include "sim/simulated_receiver.h"

namespace vesk {
namespace {

using test::Count;
using test::Counted;
using test::DocumentTest;

// The globals a document file carries.
struct Document {
  StringArray Waypoints;
  std::string WaypointType;
  std::vector<RouteRow> Rows;
  int32_t Waypointcount, Routecount, Rowcount;
  std::string Protocol, HeaderType;
  bool operator==(const Document&) const = default;
};

Document current() {
  bool routes = RouteCount != 0;
  return {WaypointArray,
          WaypointArrayRecordType,
          RouteArray.Rows,
          WaypointCount,
          RouteCount,
          RouteRecordCount,
          routes ? RouteArrayTransferProtocol : "",
          routes ? RouteArrayRecordType : ""};
}

RouteTable rows(std::initializer_list<std::pair<std::string, std::string>> list) {
  RouteTable table;
  for (const auto& [c0, c1] : list) table.AppendRow(c0, c1);
  return table;
}

std::string wpt(const std::string& type, const std::string& name, double lat = 47.5, double lon = 8.25) {
  return sim::MakeWaypoint(type, name, lat, lon);
}

const std::string kDamaged = " has been damaged or is not a Vesk file.";

class DocumentFileTest : public DocumentTest {
 protected:
  // Saves the document under name through Save As; the result of Save_File.
  bool SaveAs(const std::string& name) {
    presenter.Paths.push_back(PathOf(name));
    return Save_File();
  }

  // A document that a failed open must replace.
  void StaleDocument() {
    SetWaypoints("D108", {wpt("D108", "OLD")});
    Window1().setWindowTitle(QStringLiteral("Old"));
    Window1().PopupMenu2->addItem(QStringLiteral("OLD"), 0);
    Window1().Label5->setText(QStringLiteral("1 waypoint and 0 routes"));
  }

  void ExpectNewEmptyDocument() {
    EXPECT_EQ(Window1().windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(Window1().PopupMenu2->count(), 0);
    EXPECT_EQ(Window1().PopupMenu3->count(), 0);
    EXPECT_TRUE(Window1().Label5->text().isEmpty());
    EXPECT_TRUE(WaypointArray.empty());
    EXPECT_TRUE(RouteArray.Empty());
    EXPECT_EQ(WaypointCount + RouteCount + RouteRecordCount, 0);
    EXPECT_FALSE(ChangeFlag);
  }
};

// Each EXPECT below pins one effect of a single successful Save As: the exact bytes, the folder
// contents, the cleared ChangeFlag, the recent-file entry, the window title, and the one file
// request the presenter saw.
TEST_F(DocumentFileTest, SaveWritesTheLayoutWithBigEndianCountsUnderANewName) {
  std::string home = wpt("D108", "HOME"), work = wpt("D108", "WORK", -33.9, 151.2);
  std::string header = sim::MakeRouteHeader("D202", 0, "COMMUTE"), link = sim::MakeRouteLink();
  SetWaypoints("D108", {home, work});
  SetRoutes("A201", "D202", rows({{header, ""}, {"", home}, {"", link}, {"", work}, {"", ""}}));

  // Save_File reports success as false here, as every save that writes a file does in these tests.
  EXPECT_FALSE(SaveAs("Commute"));

  // The expected layout is built in order. First come four version bytes, 1.2.3 from the fixture
  // then 0. Next are the waypoint type and a big-endian count of 2, then each record with its
  // 2-byte length. Then come the protocol, the header type and a row count of 5. Each row is tag 0
  // with its column-0 header record, or tag 1 with its column-1 record. The last empty row is
  // therefore "\x01" plus Count(0).
  std::string expected = std::string("\x01\x02\x03\x00", 4) + "D108" + Count(2) + Counted(home) + Counted(work) +
                         "A201" + "D202" + Count(5) + std::string(1, '\0') + Counted(header) + "\x01" +
                         Counted(home) + "\x01" + Counted(link) + "\x01" + Counted(work) + "\x01" + Count(0);
  EXPECT_EQ(ReadBytes(PathOf("Commute.Vesk")), expected);
  // Written whole under a temporary name first, and nothing of it left over.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"Commute.Vesk"});
  EXPECT_FALSE(ChangeFlag);
  ASSERT_FALSE(RecentFileArray.empty());
  EXPECT_EQ(RecentFileArray[0], PathOf("Commute.Vesk"));
  EXPECT_EQ(Window1().windowTitle(), QStringLiteral("Commute"));
  EXPECT_TRUE(presenter.Messages.empty());
  // Exactly one dialog request is made, and it starts in the document folder and suggests
  // "Untitled.Vesk" for a document that has never been saved.
  ASSERT_EQ(presenter.FileRequests.size(), 1u);
  EXPECT_EQ(presenter.FileRequests[0].InitialFolder, Folder());
  EXPECT_EQ(presenter.FileRequests[0].SuggestedName, "Untitled.Vesk");
  EXPECT_EQ(presenter.FileRequests[0].Filter, "Vesk document (*.Vesk)");  // as File > Open has
}

// The ending is taken in any letter case; a name without it gets ".Vesk".
TEST_F(DocumentFileTest, SaveAsKeepsAnEndingInAnyLetterCase) {
  // Each pair is the name typed into the dialog and the window title expected afterwards.
  // "notes.txt" and "Trip.vesk.bak" lack the ending, so they are written as "notes.txt.Vesk" and
  // "Trip.vesk.bak.Vesk" while keeping their full text as the title.
  const std::pair<const char*, const char*> cases[] = {
      {"lower.vesk", "lower"},
      {"SHOUT.VESK", "SHOUT"},
      {"Plain", "Plain"},
      {"notes.txt", "notes.txt"},
      {"Trip.vesk.bak", "Trip.vesk.bak"},
  };
  SetWaypoints("D108", {wpt("D108", "HOME")});
  for (const auto& [chosen, title] : cases) {
    SCOPED_TRACE(chosen);
    // ChangeFlag is raised again before each save, so that every case starts from a changed
    // document.
    ChangeFlag = true;
    const std::string written = HasDocumentEnding(chosen) ? chosen : std::string(chosen) + ".Vesk";
    EXPECT_FALSE(SaveAs(chosen));
    EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(written)));
    // A name that already ends in the ending in any case must not gain a second ".Vesk".
    EXPECT_FALSE(std::filesystem::exists(PathOf(written + ".Vesk")));
    EXPECT_EQ(RecentFileArray.front(), PathOf(written));
    EXPECT_EQ(Window1().windowTitle().toStdString(), title);
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

TEST_F(DocumentFileTest, OpenGivesBackWhatWasSaved) {
  struct Case {
    const char* Name;
    std::string WaypointType;
    StringArray Waypoints;
    std::string Protocol, HeaderType;
    RouteTable Rows;
    const char* Status;
  };
  std::string a = wpt("D103", "ALPHA"), b = wpt("D103", "BRAVO", -1, -1);
  std::string x = wpt("D110", "XRAY"), y = wpt("D110", "YANKEE", 0, 179.9);
  std::string d201 = sim::MakeRouteHeader("D201", 7, "SEVEN"), d201b = sim::MakeRouteHeader("D201", 8, "");
  std::vector<Case> cases = {
      {"waypoints only", "D103", {a, b}, "", "", {}, "2 waypoints and 0 routes"},
      {"one A201 route",
       "D108",
       {wpt("D108", "HOME")},
       "A201",
       "D202",
       rows({{sim::MakeRouteHeader("D202", 0, "LOOP"), ""},
             {"", wpt("D108", "HOME")},
             {"", sim::MakeRouteLink("L")},
             {"", wpt("D108", "HOME")}}),
       "1 waypoint and 1 route"},
      {"two A200 routes with an empty row",
       "D110",
       {x, y},
       "A200",
       "D201",
       rows({{d201, ""}, {"", x}, {"", ""}, {"", y}, {d201b, ""}, {"", y}}),
       "2 waypoints and 2 routes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetUp is rerun so that no waypoints, routes or protocol flags from the previous case reach
    // this one.
    SetUp();
    SetWaypoints(c.WaypointType, c.Waypoints);
    if (!c.Rows.Empty()) SetRoutes(c.Protocol, c.HeaderType, c.Rows);
    Document saved = current();
    ASSERT_FALSE(SaveAs(c.Name));

    // Clearing the document and the protocol table before opening means that everything checked
    // afterwards came from the file. Raising ChangeFlag lets the test see that the open clears it.
    Initialize_File();
    Initialize_ProtocolTable();
    ChangeFlag = true;
    ASSERT_FALSE(Open_File(PathOf(std::string(c.Name) + ".Vesk")));
    EXPECT_EQ(current(), saved);
    EXPECT_EQ(WaypointRecordType, c.WaypointType);
    // Opening enables the file's waypoint type in the protocol table.
    EXPECT_TRUE(ProtocolTable->Value(c.WaypointType));
    EXPECT_FALSE(ChangeFlag);
    Window1Class& w = Window1();
    EXPECT_EQ(w.PopupMenu2->count(), static_cast<int>(c.Waypoints.size()));
    EXPECT_EQ(w.PopupMenu2->currentIndex(), 0);
    EXPECT_EQ(w.PopupMenu3->count(), RouteCount);
    // The route menu selects its first entry when there are routes, and has no selection (-1) when
    // there are none.
    EXPECT_EQ(w.PopupMenu3->currentIndex(), RouteCount > 0 ? 0 : -1);
    EXPECT_EQ(StatusText, c.Status);
    EXPECT_EQ(w.Label5->text().toStdString(), c.Status);
    if (!c.Rows.Empty()) {
      EXPECT_EQ(RouteTransferProtocol, c.Protocol);
      EXPECT_EQ(RouteRecordType, c.HeaderType);
      // The D210 entry ends up set only when the opened protocol is A201.
      EXPECT_EQ(ProtocolTable->Value("D210"), c.Protocol == "A201");
    }
    EXPECT_TRUE(presenter.Messages.empty());
  }
}

TEST_F(DocumentFileTest, RoutesWithoutWaypointsOpenWhole) {
  std::string header = sim::MakeRouteHeader("D202", 0, "R"), point = wpt("D108", "P");
  SetWaypoints("D108", {});
  SetRoutes("A200", "D202", rows({{header, ""}, {"", point}}));
  Document saved = current();
  ASSERT_FALSE(SaveAs("Routes"));
  std::string bytes = ReadBytes(PathOf("Routes.Vesk"));
  // The bytes at 8..13 follow the 4 version bytes and the 4-byte type. With zero waypoints, the
  // count 00 00 is followed directly by the route protocol.
  EXPECT_EQ(bytes.substr(8, 6), Count(0) + "A200");

  StaleDocument();
  ChangeFlag = true;
  EXPECT_FALSE(Open_File(PathOf("Routes.Vesk")));
  EXPECT_EQ(current(), saved);
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(Window1().PopupMenu2->count(), 0);
  EXPECT_EQ(Window1().PopupMenu2->currentIndex(), -1);
  EXPECT_EQ(Window1().PopupMenu3->count(), 1);
  EXPECT_EQ(Window1().PopupMenu3->currentIndex(), 0);
  EXPECT_EQ(Window1().Label5->text().toStdString(), "0 waypoints and 1 route");
  EXPECT_FALSE(ChangeFlag);
}

// After a waypoint count of 0: nothing more is the silent empty document,
// anything but a whole route section is a damaged file.
TEST_F(DocumentFileTest, WhatFollowsAWaypointCountOfZero) {
  // This is a file header with waypoint type D108 and a waypoint count of 0, and nothing after it.
  std::string head = std::string("\x01\x00\x00\x00", 4) + "D108" + Count(0);
  // This is a minimal whole route section: protocol, header type, one row, tag 0 and one header
  // record.
  std::string routes = "A200" + std::string("D202") + Count(1) + std::string(1, '\0') +
                       Counted(sim::MakeRouteHeader("D202", 0, "R"));
  struct Case {
    std::string What, Bytes;
    bool Damaged;
  };
  std::vector<Case> cases = {{"nothing", head, false},
                             {"a stray byte", head + "x", true},
                             {"not a route protocol", head + "D108D202" + Count(0), true},
                             {"more after the route section", head + routes + "\x01", true}};
  // Every cut from 1 byte up to one byte short of the whole section is tried. Cut 0 is the
  // "nothing" case, which is not damaged.
  for (size_t cut = 1; cut < routes.size(); ++cut)
    cases.push_back({"a route section cut at " + std::to_string(cut), head + routes.substr(0, cut), true});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes(PathOf("Zero.Vesk"), c.Bytes);
    StaleDocument();
    presenter.Messages.clear();
    // Open_File returns true in both the damaged and the silent empty cases. Only the message and
    // the resulting state tell them apart.
    EXPECT_TRUE(Open_File(PathOf("Zero.Vesk")));
    if (c.Damaged) {
      EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Zero.Vesk" + kDamaged});
      ExpectNewEmptyDocument();
      continue;
    }
    EXPECT_TRUE(presenter.Messages.empty());
    // The silent empty document leaves the title and the status label empty, unlike the "Untitled"
    // document that a refused file leaves.
    EXPECT_TRUE(Window1().windowTitle().isEmpty());
    EXPECT_TRUE(Window1().Label5->text().isEmpty());
    EXPECT_EQ(Window1().PopupMenu2->count(), 0);
    EXPECT_EQ(Window1().PopupMenu2->currentIndex(), -1);
    EXPECT_EQ(Window1().PopupMenu3->currentIndex(), -1);
    EXPECT_TRUE(WaypointArray.empty());
    EXPECT_TRUE(RouteArray.Empty());
    EXPECT_FALSE(ChangeFlag);
  }
}

// The version bytes 09 08 07 55 are not checked on open. A route section that declares 0 rows
// yields no routes and no error.
TEST_F(DocumentFileTest, ARouteSectionWithoutRowsAndAnyVersionBytesOpen) {
  std::string w = wpt("D108", "HOME");
  WriteBytes(PathOf("Odd.Vesk"), std::string("\x09\x08\x07\x55", 4) + "D108" + Count(1) + Counted(w) + "A200" +
                                     "D200" + Count(0));
  EXPECT_FALSE(Open_File(PathOf("Odd.Vesk")));
  EXPECT_EQ(WaypointArray, StringArray{w});
  EXPECT_EQ(Window1().PopupMenu2->currentIndex(), 0);
  EXPECT_EQ(Window1().PopupMenu3->count(), 0);
  EXPECT_EQ(Window1().PopupMenu3->currentIndex(), -1);
  EXPECT_EQ(RouteCount, 0);
  EXPECT_TRUE(presenter.Messages.empty());
}

// A wrong code, a row outside a route, a cut anywhere or bytes after the end:
// the file is refused whole and the document is the new empty one.
TEST_F(DocumentFileTest, DamagedAndCutFilesAreRefusedWhole) {
  std::string w = wpt("D108", "HOME"), h = sim::MakeRouteHeader("D202", 0, "R"), l = sim::MakeRouteLink();
  std::string head = std::string("\x01\x00\x00\x00", 4);
  auto file = [&](const std::string& wtype, const std::string& protocol, const std::string& htype,
                  const std::string& rowBytes, size_t rowCount) {
    // This builds a file with one waypoint record w, whose type, route protocol, header type,
    // declared row count and row bytes are chosen by the case.
    return head + wtype + Count(1) + Counted(w) + protocol + htype + Count(rowCount) + rowBytes;
  };
  // These are four rows: a header, a waypoint, a link and a waypoint, with tags 0, 1, 1, 1.
  std::string goodRows = std::string(1, '\0') + Counted(h) + "\x01" + Counted(w) + "\x01" + Counted(l) + "\x01" +
                         Counted(w);
  std::string good = file("D108", "A201", "D202", goodRows, 4);
  // This is the offset just past the only waypoint: 4 version bytes, 4 type bytes, a 2-byte count,
  // a 2-byte length and the record itself. A file cut exactly there is a valid waypoints-only
  // file, so the cut loop skips that offset.
  size_t waypointsEnd = head.size() + 4 + 2 + 2 + w.size();

  std::vector<std::pair<std::string, std::string>> cases = {
      {"not a code", file("ABCD", "A201", "D202", goodRows, 4)},
      {"a protocol, not a waypoint type", file("A200", "A201", "D202", goodRows, 4)},
      {"lower case", file("d108", "A201", "D202", goodRows, 4)},
      {"a record type as route protocol", file("D108", "D108", "D202", goodRows, 4)},
      {"a link type as header type", file("D108", "A201", "D210", goodRows, 4)},
      {"tag 2", file("D108", "A201", "D202", goodRows.substr(0, goodRows.size() - w.size() - 3) + "\x02" +
                                                 Counted(w), 4)},
      {"first row not a header", file("D108", "A201", "D202", "\x01" + Counted(w), 1)},
      {"an empty header", file("D108", "A201", "D202", goodRows + std::string(1, '\0') + Count(0), 5)},
      {"more after the last row", good + "\x01"},
      {"more after the last waypoint", good.substr(0, waypointsEnd) + "A2"},
  };
  // Every prefix from 0 bytes up to one short of the whole file is tried, except the one valid
  // prefix at waypointsEnd.
  for (size_t cut = 0; cut < good.size(); ++cut)
    if (cut != waypointsEnd) cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(PathOf("Bad.Vesk"), bytes);
    StaleDocument();
    presenter.Messages.clear();
    EXPECT_TRUE(Open_File(PathOf("Bad.Vesk")));
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Bad.Vesk" + kDamaged});
    ExpectNewEmptyDocument();
  }
}

// What is not a regular file is not opened at all: a FIFO would make the open
// wait for a writer for ever.
TEST_F(DocumentFileTest, FilesThatCannotBeOpenedLeaveTheNewEmptyDocumentAtOnce) {
  // A folder and a FIFO are given document names, so only their file kind can make the open fail.
  std::filesystem::create_directory(PathOf("Folder.Vesk"));
  test::FifoGuard fifo(PathOf("Pipe.Vesk"));
  ASSERT_TRUE(fifo.Made());
  for (const char* name : {"Missing.Vesk", "Folder.Vesk", "Pipe.Vesk"}) {
    SCOPED_TRACE(name);
    StaleDocument();
    presenter.Messages.clear();
    EXPECT_TRUE(Open_File(PathOf(name)));
    EXPECT_EQ(presenter.Texts(),
              std::vector<std::string>{"Vesk is unable to open the file " + std::string(name) + "."});
    ExpectNewEmptyDocument();
  }
  // Released must stay false. Its failure text marks an open that blocked waiting on the FIFO.
  EXPECT_FALSE(fifo.Released()) << "the open waited on the FIFO";
}

TEST_F(DocumentFileTest, SavingUnderAnExistingNameChangesNeitherFileNorDocument) {
  WriteBytes(PathOf("Trip.Vesk"), "precious");
  SetWaypoints("D108", {wpt("D108", "HOME")});
  // "Trip.Vesk" and "Trip" both resolve to the existing Trip.Vesk, so both saves are refused. The
  // file keeps its bytes, no temporary file is left, and ChangeFlag stays raised.
  for (const char* chosen : {"Trip.Vesk", "Trip"}) {
    SCOPED_TRACE(chosen);
    presenter.Messages.clear();
    EXPECT_TRUE(SaveAs(chosen));
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Vesk was unable to write to the file Trip.Vesk."});
    EXPECT_EQ(ReadBytes(PathOf("Trip.Vesk")), "precious");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"Trip.Vesk"});
    EXPECT_TRUE(ChangeFlag);
  }
}

TEST_F(DocumentFileTest, SaveStopsWithoutDocumentFolderOrNameAndRefusesWhatTheFileCannotHold) {
  SetWaypoints("D108", {wpt("D108", "HOME")});
  // When the document folder is missing, Save_File stops with true before any file dialog is
  // requested.
  std::string missing = Folder() + "/gone";
  PreferenceDocumentFolder = missing;
  EXPECT_TRUE(Save_File());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Vesk is unable to access the " + missing + " folder."});
  EXPECT_TRUE(presenter.FileRequests.empty());

  PreferenceDocumentFolder = Folder();
  presenter.Messages.clear();
  // No path is queued, so the dialog returns nothing and Save_File returns true without a message.
  EXPECT_TRUE(Save_File());  // the dialog is cancelled
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_TRUE(ChangeFlag);

  // Each case goes one past a 2-byte limit, 65536 against 65535, because Count keeps only the low
  // 16 bits: 65536 would be written as 00 00.
  struct Case {
    const char* What;
    size_t Waypoints, RecordSize, Rows;
    std::string Message;
  } cases[] = {
      {"waypoints", 65536, 1, 0, "Vesk is unable to save this document: it holds more than 65,535 waypoints."},
      {"route rows", 1, 1, 65536,
       "Vesk is unable to save this document: its routes hold more than 65,535 records."},
      {"record length", 1, 65536, 0,
       "Vesk is unable to save this document: it holds a record longer than 65,535 bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetWaypoints("D108", StringArray(c.Waypoints, std::string(c.RecordSize, 'x')));
    RouteTable table;
    // One header row "h" followed by Rows − 1 rows with "w" in column 1 gives exactly Rows rows.
    // For 65536 rows that is a table of 65536 with 1 route.
    if (c.Rows) table.AppendRow("h", "");
    for (size_t r = 1; r < c.Rows; ++r) table.AppendRow("", "w");
    SetRoutes("A200", "D202", table);
    presenter.Messages.clear();
    presenter.FileRequests.clear();
    EXPECT_TRUE(SaveAs("Big"));
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{c.Message});
    // These limits are checked before the dialog is shown, so no file request is made and the
    // folder stays empty.
    EXPECT_TRUE(presenter.FileRequests.empty());
    EXPECT_TRUE(FolderNames().empty());
    // The queued path was never taken, so it is dropped before the next case.
    presenter.Paths.clear();
  }
}

TEST_F(DocumentFileTest, SaveChangesPromptAnswers) {
  SetWaypoints("D108", {wpt("D108", "HOME")});
  // Alternate ("Don’t Save") returns false and requests no save dialog. ChangeFlag stays raised.
  presenter.Answers = {DialogAnswer::Alternate};
  EXPECT_FALSE(Save_Changes_Prompt());
  ASSERT_EQ(presenter.Messages.size(), 1u);
  const MessageDialog& d = presenter.Messages[0];
  EXPECT_EQ(d.ActionButton.Caption, "Save");
  EXPECT_TRUE(d.CancelButton.Visible);
  EXPECT_TRUE(d.AlternateActionButton.Visible);
  EXPECT_EQ(d.AlternateActionButton.Caption, "Don\u2019t Save");
  EXPECT_EQ(d.Message, "Do you want to save the changes that were made to this document?");
  EXPECT_EQ(d.Explanation, "The changes will be lost if you don't save them.");
  EXPECT_TRUE(presenter.FileRequests.empty());
  EXPECT_TRUE(ChangeFlag);

  // Cancel returns true, meaning the caller should not go on.
  presenter.Answers = {DialogAnswer::Cancel};
  EXPECT_TRUE(Save_Changes_Prompt());
  EXPECT_TRUE(presenter.FileRequests.empty());

  // Action leads to a save. With no path queued, the save dialog is cancelled, so the prompt
  // returns true and the document stays changed.
  presenter.Answers = {DialogAnswer::Action};  // then the save dialog is cancelled
  EXPECT_TRUE(Save_Changes_Prompt());
  EXPECT_EQ(presenter.FileRequests.size(), 1u);
  EXPECT_TRUE(ChangeFlag);

  // Action with a path saves to Kept.Vesk, clears ChangeFlag and returns false.
  presenter.Answers = {DialogAnswer::Action};
  presenter.Paths.push_back(PathOf("Kept"));
  EXPECT_FALSE(Save_Changes_Prompt());
  EXPECT_FALSE(ChangeFlag);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"Kept.Vesk"});
}

}  // namespace
}  // namespace vesk
