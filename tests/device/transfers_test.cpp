// The four transfers end to end: the real serial code against the simulated
// receiver on a pseudo-terminal.
#include "device/transfers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileOpenEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "device/device_fixture.h"
#include "device/identification.h"
#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "device/transfer_cycle.h"
#include "documents/preference_state.h"
#include "documents/record_menus.h"
#include "platform/canvas.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "platform/ticks.h"
#include "records/class_tables.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "shell/app.h"
#include "shell/menu_bar.h"
#include "shell/window1.h"
#include "sim/simulated_receiver.h"
#include "support/plugged_receiver.h"
#include "support/program_state.h"
#include "support/queued_input.h"
#include "support/record_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

using sim::FaultKind;
using sim::Link;
using sim::RouteItem;
using sim::Step;

const char* const kChecksumMessage = "A check sum error occurred in data received from the GPS.";

struct Types {
  std::string wpt;
  std::string hdr = "D202";
  std::string rp = "A201";
  Link link = Link::L001;
  sim::Command command = sim::Command::A010;
};

std::string linkKey(Link l) { return l == Link::L001 ? "L001" : "L002"; }
std::string commandKey(sim::Command c) { return c == sim::Command::A010 ? "A010" : "A011"; }

// The waypoints that a receiver holds after an upload: one sent again after
// an Ack that did not reach the program is stored once, under its name.
std::vector<std::string> heldWaypoints(const sim::Upload& up) {
  std::vector<std::string> held = up.Waypoints(Link::L001);
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return held;
}

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    test::UseTestReplyWaits();
    test::StartEmptyDocument();
    Window1().RadioButton3->setChecked(true);
  }

  void TearDown() override {
    gps.Stop();
    ResetPacketLayer();
    SetApplicationCursor(MouseCursor::Standard);
  }

  // A receiver of these types holding these records, on the chosen port.
  void StartReceiver(const Types& s, std::vector<std::string> waypoints = {},
                     std::vector<RouteItem> routes = {}, std::vector<sim::Fault> faults = {}) {
    sim::ReceiverConfig cfg;
    cfg.protocols = sim::StandardProtocols(s.wpt, s.hdr, s.rp, linkKey(s.link), commandKey(s.command));
    cfg.link = s.link;
    cfg.command = s.command;
    cfg.waypoints = std::move(waypoints);
    cfg.routes = std::move(routes);
    cfg.faults = std::move(faults);
    StartConfigured(cfg);
  }

  void StartConfigured(const sim::ReceiverConfig& cfg) {
    gps.Plug(cfg);
    presenter.Messages.clear();
  }

  // The document state that opening a file of these types leaves.
  void LoadDocument(const Types& s, std::vector<std::string> waypoints, std::vector<RouteItem> routes = {}) {
    Initialize_ProtocolTable();
    ProtocolTable->SetValue(s.wpt, true);
    Set_Waypoint_Record_Type();
    Initialize_Class_Tables();
    WaypointArrayRecordType = s.wpt;
    WaypointArray = std::move(waypoints);
    WaypointCount = static_cast<int32_t>(WaypointArray.size());
    WorkArray1 = WaypointArray;
    if (routes.empty()) return;
    RouteTransferProtocol = s.rp;
    ProtocolTable->SetValue(s.rp, true);
    if (s.rp == "A201") ProtocolTable->SetValue("D210", true);
    ProtocolTable->SetValue(s.hdr, true);
    Set_Route_Record_Type();
    RouteArrayRecordType = s.hdr;
    RouteArrayTransferProtocol = s.rp;
    RouteArray = RouteRows(routes);
    RouteRecordCount = RouteArray.RowCount();
    RouteCount = 0;
    for (const RouteRow& row : RouteArray.Rows) RouteCount += row[0].empty() ? 0 : 1;
    WorkArray2 = RouteArray;
  }

  static RouteTable RouteRows(const std::vector<RouteItem>& items) {
    RouteTable table;
    for (const RouteItem& item : items) {
      if (item.kind == RouteItem::Kind::Header)
        table.AppendRow(item.record, "");
      else
        table.AppendRow("", item.record);
    }
    return table;
  }

  void ExpectDisplayCleared(int32_t maximum) {
    EXPECT_TRUE(Window1().Label4->text().isEmpty());
    EXPECT_FALSE(Window1().ProgressBar1->isVisible());
    EXPECT_EQ(Window1().ProgressBar1->maximum(), maximum);
  }

  test::PluggedReceiver gps;
  test::DevicePresenter presenter;  // notes the cursor at each message
};

const std::vector<Types> kWaypointSetups = {{"D100", "D200", "A200", Link::L001, sim::Command::A010},
                                            {"D101", "D200", "A200", Link::L002, sim::Command::A011},
                                            {"D102", "D201", "A201", Link::L001, sim::Command::A011},
                                            {"D103", "D202", "A201", Link::L002, sim::Command::A010},
                                            {"D104"},
                                            {"D105"},
                                            {"D106"},
                                            {"D107"},
                                            {"D108"},
                                            {"D109", "D202", "A201", Link::L002, sim::Command::A011},
                                            {"D110"},
                                            {"D150"},
                                            {"D151"},
                                            {"D152"},
                                            {"D154"},
                                            {"D155", "D200", "A200", Link::L002, sim::Command::A010}};

TEST_F(TransferTest, DownloadsEveryWaypointTypeUnderBothLinksAndCommands) {
  for (const Types& s : kWaypointSetups) {
    SCOPED_TRACE(s.wpt + " " + linkKey(s.link) + " " + commandKey(s.command));
    std::vector<std::string> records = sim::MakeWaypoints(3, s.wpt);
    StartReceiver(s, records);
    ChangeFlag = false;
    EXPECT_FALSE(Receive_Waypoints());
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(WaypointArray, records);
    EXPECT_EQ(WaypointCount, 3);
    EXPECT_EQ(WaypointArrayRecordType, s.wpt);
    EXPECT_EQ(WaypointRecordType, s.wpt);
    EXPECT_TRUE(ChangeFlag);
    EXPECT_EQ(Window1().ProgressBar1->value(), 3);
    ExpectDisplayCleared(3);
    EXPECT_FALSE(Window1().Serial1.IsOpen());
  }
}

TEST_F(TransferTest, DownloadsRoutesUnderA200AndA201WithEveryHeaderType) {
  const std::vector<Types> setups = {{"D108", "D200", "A200", Link::L001, sim::Command::A010},
                                     {"D103", "D201", "A200", Link::L002, sim::Command::A011},
                                     {"D108", "D202", "A201", Link::L001, sim::Command::A011},
                                     {"D110", "D201", "A201", Link::L001, sim::Command::A010}};
  for (const Types& s : setups) {
    SCOPED_TRACE(s.hdr + " " + s.rp + " " + linkKey(s.link));
    std::vector<RouteItem> routes = sim::MakeRoutes(2, 3, s.wpt, s.hdr, s.rp);
    StartReceiver(s, {}, routes);
    EXPECT_FALSE(Receive_Routes());
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(RouteArray.Rows, RouteRows(routes).Rows);
    EXPECT_EQ(RouteCount, 2);
    EXPECT_EQ(RouteRecordCount, static_cast<int32_t>(routes.size()));
    EXPECT_EQ(RouteArrayRecordType, s.hdr);
    EXPECT_EQ(RouteArrayTransferProtocol, s.rp);
    EXPECT_TRUE(ChangeFlag);
    ExpectDisplayCleared(static_cast<int32_t>(routes.size()));
  }
}

TEST_F(TransferTest, UploadsOfTheReceiversOwnTypesGoOutUnchanged) {
  for (const Types& s : kWaypointSetups) {
    SCOPED_TRACE(s.wpt + " " + linkKey(s.link));
    std::vector<std::string> records = sim::MakeWaypoints(4, s.wpt);
    StartReceiver(s);
    LoadDocument(s, records);
    WaypointRecordTypeFrom = "none";
    EXPECT_EQ(Send_Waypoints(), 4);
    EXPECT_TRUE(presenter.Messages.empty());
    sim::Upload up = gps->LastUpload();
    EXPECT_EQ(up.announced, 4);
    EXPECT_EQ(up.Waypoints(s.link), records);
    EXPECT_TRUE(up.complete);
    EXPECT_EQ(up.command, s.command == sim::Command::A010 ? 7 : 21);
    EXPECT_EQ(WaypointRecordTypeFrom, "none");  // nothing was converted
    EXPECT_EQ(WaypointRecordType, s.wpt);
    EXPECT_EQ(WorkArray1, records);  // kept after an upload of everything
    ExpectDisplayCleared(4);
  }
}

TEST_F(TransferTest, RouteUploadsOfTheReceiversOwnTypesGoOutUnchanged) {
  const std::vector<Types> setups = {{"D108", "D200", "A200", Link::L001, sim::Command::A010},
                                     {"D108", "D201", "A200", Link::L002, sim::Command::A011},
                                     {"D108", "D202", "A201", Link::L001, sim::Command::A010},
                                     {"D108", "D202", "A201", Link::L002, sim::Command::A010}};
  for (const Types& s : setups) {
    SCOPED_TRACE(s.hdr + " " + s.rp);
    std::vector<RouteItem> routes = sim::MakeRoutes(2, 3, s.wpt, s.hdr, s.rp);
    StartReceiver(s);
    LoadDocument(s, sim::MakeWaypoints(2, s.wpt), routes);
    EXPECT_EQ(Send_Routes(), 2);
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(gps->LastUpload().RouteItems(s.link), routes);
    EXPECT_EQ(gps->LastUpload().command, s.command == sim::Command::A010 ? 4 : 8);
    EXPECT_TRUE(WorkArray1.empty());
    EXPECT_TRUE(WorkArray2.Empty());
    EXPECT_EQ(RouteTransferProtocol, s.rp);
  }
}

TEST_F(TransferTest, WaypointUploadConvertsAD108DocumentForAD103Receiver) {
  Types doc{"D108"};
  Types receiver{"D103"};
  std::vector<std::string> records = {sim::MakeWaypoint("D108", "alpha", 47.5, 8.25, "first"),
                                      sim::MakeWaypoint("D108", "Bravo7", -33.75, -70.5, "")};
  StartReceiver(receiver);
  LoadDocument(doc, records);
  EXPECT_EQ(Send_Waypoints(), 2);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{});
  std::vector<std::string> got = gps->LastUpload().Waypoints(Link::L001);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), 60u);
  EXPECT_EQ(sim::WaypointName("D103", got[0]), "ALPHA");
  EXPECT_EQ(sim::WaypointName("D103", got[1]), "BRAVO7");
  EXPECT_EQ(sim::WaypointPosition("D103", got[1]), sim::WaypointPosition("D108", records[1]));
  EXPECT_EQ(WaypointRecordTypeFrom, "D108");
  EXPECT_EQ(WaypointRecordTypeTo, "D103");
  // Afterwards the document's layout is the selected one again.
  EXPECT_EQ(WaypointRecordType, "D108");
  EXPECT_FALSE(ProtocolTable->Value("D103"));
  EXPECT_TRUE(ProtocolTable->Value("D108"));
}

TEST_F(TransferTest, RouteUploadConvertsBetweenA201AndA200) {
  struct Case {
    Types doc, receiver;
  };
  for (const Case& c : {Case{{"D108", "D202", "A201"}, {"D108", "D202", "A200"}},
                        Case{{"D108", "D202", "A200"}, {"D108", "D202", "A201"}}}) {
    SCOPED_TRACE(c.doc.rp + " to " + c.receiver.rp);
    std::vector<RouteItem> routes = sim::MakeRoutes(1, 3, "D108", "D202", c.doc.rp);
    std::vector<std::string> waypoints;
    for (const RouteItem& item : routes)
      if (item.kind == RouteItem::Kind::Waypoint) waypoints.push_back(item.record);
    StartReceiver(c.receiver);
    LoadDocument(c.doc, waypoints, routes);
    EXPECT_EQ(Send_Routes(), 1);
    EXPECT_TRUE(presenter.Messages.empty());
    std::vector<RouteItem> got = gps->LastUpload().RouteItems(Link::L001);
    std::vector<RouteItem::Kind> kinds;
    for (const RouteItem& item : got) kinds.push_back(item.kind);
    using K = RouteItem::Kind;
    if (c.receiver.rp == "A200") {
      EXPECT_EQ(kinds, (std::vector<K>{K::Header, K::Waypoint, K::Waypoint, K::Waypoint}));
    } else {
      EXPECT_EQ(kinds, (std::vector<K>{K::Header, K::Waypoint, K::Link, K::Waypoint, K::Link, K::Waypoint}));
    }
    for (std::size_t i = 0, w = 0; i < got.size(); ++i)
      if (got[i].kind == K::Waypoint) {
        EXPECT_EQ(got[i].record, waypoints[w++]);
      }
    // The document's route protocol is the selected one again.
    EXPECT_EQ(RouteTransferProtocol, c.doc.rp);
  }
}

// A D108 waypoint with every field that a conversion does not carry filled:
// colour, display option, proximity, state, country, facility, city, address
// and cross road.
std::string FullD108(const std::string& name) {
  std::string r = sim::MakeWaypoint("D108", name, 46.5, 7.25, "note");
  r[1] = '\x05';
  r[2] = '\x01';
  r.replace(40, 8,
            std::string("\0\0\x48\x42"
                        "CAUS",
                        8));
  r.resize(r.size() - 4);
  for (const char* text : {"FAC", "CITY", "ADDR", "CROSS"}) r += std::string(text) + '\0';
  return r;
}

// Where only the route header type or the route protocol differs, the
// waypoints and headers of the receiver's own types go out as the document
// holds them; only the differing records are made anew.
TEST_F(TransferTest, RouteUploadSendsRecordsOfTheReceiversTypesAsTheDocumentHoldsThem) {
  struct Case {
    Types doc, receiver;
  };
  for (const Case& c : {Case{{"D108", "D202", "A201"}, {"D108", "D201", "A201"}},
                        Case{{"D108", "D201", "A200"}, {"D108", "D201", "A201"}}}) {
    SCOPED_TRACE(c.doc.hdr + "/" + c.doc.rp + " to " + c.receiver.hdr + "/" + c.receiver.rp);
    using K = RouteItem::Kind;
    const std::string header = sim::MakeRouteHeader(c.doc.hdr, 7, c.doc.hdr == "D201" ? "MY COMMENT" : "7");
    const std::vector<std::string> waypoints = {FullD108("Home"), FullD108("Lake")};
    std::vector<RouteItem> routes = {{K::Header, header}, {K::Waypoint, waypoints[0]}};
    if (c.doc.rp == "A201") routes.push_back({K::Link, sim::MakeRouteLink("ROAD")});
    routes.push_back({K::Waypoint, waypoints[1]});
    StartReceiver(c.receiver);
    LoadDocument(c.doc, waypoints, routes);
    EXPECT_EQ(Send_Routes(), 1);
    EXPECT_TRUE(presenter.Messages.empty());
    std::vector<RouteItem> got = gps->LastUpload().RouteItems(Link::L001);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].record, waypoints[0]);
    EXPECT_EQ(got[3].record, waypoints[1]);
    if (c.doc.hdr == c.receiver.hdr) {
      EXPECT_EQ(got[0].record, header);  // the D201 comment kept
    } else {
      EXPECT_EQ(got[0].record, sim::MakeRouteHeader("D201", 7, ""));
    }
    EXPECT_EQ(got[2].record, c.doc.rp == "A201" ? sim::MakeRouteLink("ROAD") : TemplateTable->Value("D210"));
  }
}

// "All waypoints && routes" to a receiver of 6-character names: the waypoint
// and the route through it reach the receiver under one name.
TEST_F(TransferTest, AllWaypointsAndRoutesGiveOneUpperCasedNamePerWaypoint) {
  Types doc{"D108", "D202", "A201"};
  using K = RouteItem::Kind;
  const std::vector<std::string> waypoints = {FullD108("Home"), FullD108("lake")};
  const std::vector<RouteItem> routes = {{K::Header, sim::MakeRouteHeader("D202", 0, "Walk")},
                                         {K::Waypoint, waypoints[0]},
                                         {K::Link, sim::MakeRouteLink()},
                                         {K::Waypoint, waypoints[1]}};
  StartReceiver({"D103", "D200", "A200"});
  LoadDocument(doc, waypoints, routes);
  ASSERT_EQ(Send_Waypoints(), 2);
  WorkArray2 = RouteArray;
  EXPECT_EQ(Send_Routes(), 1);
  EXPECT_TRUE(presenter.Messages.empty());
  std::vector<sim::Upload> uploads = gps->Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  std::vector<std::string> sent = uploads[0].Waypoints(Link::L001);
  std::vector<RouteItem> route = uploads[1].RouteItems(Link::L001);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(sim::WaypointName("D103", sent[0]), "HOME");
  EXPECT_EQ(sim::WaypointName("D103", sent[1]), "LAKE");
  EXPECT_EQ(route[1].record, sent[0]);
  EXPECT_EQ(route[2].record, sent[1]);
}

TEST_F(TransferTest, DownloadOfNothingSucceedsWithoutChange) {
  StartReceiver({"D108"});
  EXPECT_FALSE(Receive_Waypoints());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_TRUE(WaypointArray.empty());
  EXPECT_FALSE(ChangeFlag);
  ExpectDisplayCleared(0);
  EXPECT_FALSE(Receive_Routes());
  EXPECT_EQ(RouteArray.RowCount(), 0);
  EXPECT_FALSE(ChangeFlag);
}

TEST_F(TransferTest, DownloadFaults) {
  const std::string wpt = "An invalid waypoint packet was received from GPS.";
  struct Case {
    const char* name;
    std::vector<sim::Fault> faults;
    std::vector<std::string> messages;  // empty: the download succeeds
    int naks;
  };
  const std::vector<Case> cases = {
      {"one missing record is asked for again", {{Step::Record, FaultKind::Silence, 1, 1}}, {}, 1},
      {"a bad record then a good one", {{Step::Record, FaultKind::BadChecksum, 2, 1}}, {kChecksumMessage}, 1},
      {"two failures tell the second",
       {{Step::Record, FaultKind::BadChecksum, 2, 1}, {Step::Record, FaultKind::Silence, 2, 2}},
       {kChecksumMessage, wpt},
       1},
      {"transfer complete of another command",
       {{Step::XferComplete, FaultKind::AckOtherId, -1, 1, 99}},
       {"An invalid Transfer Complete packet was received from GPS."},
       0},
      {"no transfer complete, twice",
       {{Step::XferComplete, FaultKind::Silence, -1, 0}},
       {"A Transfer Complete packet was not received from GPS."},
       1},
      {"the line closes mid-transfer",
       {{Step::Record, FaultKind::CloseLine, 2, 1, 4}},
       {"The GPS is not communicating with your computer."},
       0},
      {"no answer to the command, twice",
       {{Step::CommandAck, FaultKind::Silence, -1, 0}},
       {"The GPS is not communicating with your computer."},
       0},
      {"the Records packet comes late", {{Step::CommandAck, FaultKind::Apart, -1, 0, -1, 80}}, {}, 0},
      {"the command's Ack names another packet, then is right",
       {{Step::CommandAck, FaultKind::AckOtherId, -1, 1}},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records = sim::MakeWaypoints(4, "D108");
    StartReceiver({"D108"}, records, {}, c.faults);
    bool failed = Receive_Waypoints();
    EXPECT_EQ(failed, !c.messages.empty() && c.messages.back() != kChecksumMessage);
    EXPECT_EQ(presenter.Texts(), c.messages);
    EXPECT_EQ(gps->CountReceived(21), c.naks);
    if (failed) {
      EXPECT_TRUE(WaypointArray.empty());
      EXPECT_EQ(WaypointCount, 0);
    } else {
      EXPECT_EQ(WaypointArray, records);
    }
    EXPECT_FALSE(Window1().Serial1.IsOpen());
    ExpectDisplayCleared(Window1().ProgressBar1->maximum());
  }
}

// A receiver unplugged mid-transfer: the line hangs up, and the wait ends at
// once, without a second attempt, with the message of a silent receiver; a
// silent line would have taken at least one whole reply wait.
TEST_F(TransferTest, HangUpEndsTheTransferAtOnce) {
  const std::vector<std::string> records = sim::MakeWaypoints(4, "D108");
  const std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  const Types s{"D108"};
  auto uploadWaypoints = [&] {
    LoadDocument(s, records);
    return Send_Waypoints() == 1;  // the first was taken
  };
  auto uploadRoutes = [&] {
    LoadDocument(s, records, routes);
    return Send_Routes() == 0;
  };
  struct Case {
    const char* name;
    sim::Fault fault;
    std::function<bool()> failsAsItShould;
  };
  const std::vector<Case> cases = {
      {"a waypoint cut short",
       {Step::Record, FaultKind::CloseLine, 2, 1, 4},
       [] { return Receive_Waypoints(); }},
      {"no route row", {Step::Record, FaultKind::CloseLine, 1, 1}, [] { return Receive_Routes(); }},
      {"no Transfer Complete",
       {Step::XferComplete, FaultKind::CloseLine},
       [] { return Receive_Waypoints(); }},
      {"no Ack of a waypoint sent", {Step::RecordAck, FaultKind::CloseLine, 1, 1}, uploadWaypoints},
      {"no Ack of a Records packet sent", {Step::RecordsAck, FaultKind::CloseLine}, uploadRoutes},
      {"a Product Data packet cut short",
       {Step::ProductData, FaultKind::CloseLine, -1, 1, 3},
       Initialize_GPS},
      {"no capability list", {Step::ProtocolArray, FaultKind::CloseLine}, Initialize_GPS},
  };
  SetReplyWaitBase(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReceiver(s, records, routes, {c.fault});
    const int32_t start = Ticks();
    EXPECT_TRUE(c.failsAsItShould());
    EXPECT_LT(Ticks() - start, Reply_Wait());
    EXPECT_TRUE(gps->LineClosed());
    EXPECT_EQ(presenter.Texts(),
              std::vector<std::string>{"The GPS is not communicating with your computer."});
    EXPECT_FALSE(Window1().Serial1.IsOpen());
    EXPECT_FALSE(Window1().ProgressBar1->isVisible());
  }
}

TEST_F(TransferTest, RouteDownloadDropsAForeignPacketAndAsksForTheRowByPlace) {
  std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  StartReceiver({"D108"}, {}, routes, {{Step::Record, FaultKind::OtherId, 2, 1, 12}});
  EXPECT_FALSE(Receive_Routes());
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(RouteArray.Rows, RouteRows(routes).Rows);
  // Row 2 follows a route waypoint under A201: the Nak names the link packet.
  std::vector<sim::Frame> frames = gps->ReceivedFrames();
  int naks = 0;
  for (const sim::Frame& f : frames)
    if (f.id == 21) {
      ++naks;
      EXPECT_EQ(f.data, std::string("\x62\x00", 2));
    }
  EXPECT_EQ(naks, 1);

  StartReceiver({"D108"}, {}, routes, {{Step::Record, FaultKind::Silence, 2, 0}});
  EXPECT_TRUE(Receive_Routes());
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"An invalid route link packet was received from the GPS."});
  EXPECT_EQ(RouteArray.RowCount(), 0);
  EXPECT_EQ(RouteCount, 0);
}

// L001 and A010 win when a receiver lists both link and command protocols;
// under L002, which has no route link packet, a packet numbered like a link
// of an earlier transfer is not stored as one.
TEST_F(TransferTest, RouteDownloadPacketNumbers) {
  std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A200");
  sim::ReceiverConfig both;
  both.protocols = {"P000", "L002", "L001", "A011", "A010", "A100", "D108", "A201", "A200", "D202", "D210"};
  both.routes = routes;
  StartConfigured(both);
  EXPECT_FALSE(Receive_Routes());
  EXPECT_EQ(RouteTransferProtocol, "A200");
  EXPECT_EQ((std::vector<int32_t>{Pid_Command_Data, Pid_Records, Pid_Rte_Hdr, Pid_Rte_Wpt_Data,
                                  Pid_Rte_Link_Data, Cmnd_Transfer_Rte}),
            (std::vector<int32_t>{10, 27, 29, 30, 98, 4}));

  for (int32_t stale : {0, 98}) {
    SCOPED_TRACE(stale);
    Pid_Rte_Link_Data = stale;
    StartReceiver({"D108", "D202", "A200", Link::L002, sim::Command::A011}, {}, routes,
                  {{Step::Record, FaultKind::OtherId, 1, 1, stale}});
    EXPECT_FALSE(Receive_Routes());
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(RouteArray.Rows, RouteRows(routes).Rows);
    EXPECT_EQ(gps->CountReceived(21), 1);  // the dropped packet is asked for again
    EXPECT_EQ(Pid_Command_Data, 11);
    EXPECT_EQ(Cmnd_Transfer_Rte, 8);
  }
}

TEST_F(TransferTest, UploadFaults) {
  std::vector<std::string> records = sim::MakeWaypoints(5, "D108");
  struct Case {
    const char* name;
    std::vector<sim::Fault> faults;
    int result;
    std::vector<std::string> messages;
    int transferCompletes;  // Transfer Complete packets the receiver got
  };
  const std::vector<Case> cases = {
      {"a Nak then an Ack", {{Step::RecordAck, FaultKind::Nak, 2, 1}}, 5, {}, 1},
      {"the third rejected twice",
       {{Step::RecordAck, FaultKind::Nak, 2, 0}},
       2,
       {"The GPS has rejected waypoint WP0003."},
       0},
      {"an Ack naming another packet twice",
       {{Step::RecordAck, FaultKind::AckOtherId, -1, 0}},
       0,
       {"An invalid Ack packet was received from GPS."},
       0},
      {"the Records packet answered wrongly twice",
       {{Step::RecordsAck, FaultKind::AckOtherId, -1, 0}},
       0,
       {"Invalid data was received from the GPS."},
       0},
      {"no answer to Transfer Complete",
       {{Step::XferCompleteAck, FaultKind::Silence, -1, 0}},
       5,
       {"The GPS is not communicating with your computer."},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReceiver({"D108"}, {}, {}, c.faults);
    LoadDocument({"D108"}, records);
    EXPECT_EQ(Send_Waypoints(), c.result);
    EXPECT_EQ(presenter.Texts(), c.messages);
    EXPECT_EQ(gps->CountReceived(12), c.transferCompletes);
    EXPECT_FALSE(Window1().Serial1.IsOpen());
  }
}

TEST_F(TransferTest, RouteUploadFaults) {
  // Rows: header, route waypoint, link, route waypoint.
  const Types s{"D108", "D202", "A201"};
  std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  struct Case {
    const char* name;
    sim::Fault fault;
    int result;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"a link rejected once goes again as a link", {Step::RecordAck, FaultKind::Nak, 2, 1}, 1, {}},
      // The route stopped inside it: not counted, though its header was
      // acknowledged (see Send_Routes).
      {"a route waypoint rejected twice",
       {Step::RecordAck, FaultKind::Nak, 1, 0},
       0,
       {"The GPS has rejected route ROUTE 1."}},
      {"the header's Ack names another packet twice",
       {Step::RecordAck, FaultKind::AckOtherId, 0, 0},
       0,
       {"An invalid Ack packet was received from the GPS."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReceiver(s, {}, {}, {c.fault});
    LoadDocument(s, sim::MakeWaypoints(2, "D108"), routes);
    EXPECT_EQ(Send_Routes(), c.result);
    EXPECT_EQ(presenter.Texts(), c.messages);
    if (c.messages.empty()) {
      EXPECT_EQ(gps->LastUpload().RouteItems(Link::L001), routes);
    }
    EXPECT_FALSE(Window1().Serial1.IsOpen());
  }
}

TEST_F(TransferTest, RecordTooLongForAPacketIsNotSent) {
  std::string record = sim::MakeWaypoint("D108", std::string(240, 'A'), 1.0, 2.0, std::string(20, 'c'));
  ASSERT_GT(record.size(), 255u);
  StartReceiver({"D108"});
  LoadDocument({"D108"}, {record});
  EXPECT_EQ(Send_Waypoints(), 0);
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_NE(presenter.Messages[0].Message.find("too long"), std::string::npos);
  EXPECT_EQ(gps->CountReceived(27), 0);
}

// A route upload that stops before it chooses the receiver's route protocol
// leaves the receiver's "A200" in the table; the document's "A201" must still
// be the selected protocol afterwards, or the document is saved as "A200".
TEST_F(TransferTest, RouteUploadStoppedEarlyGivesBackTheDocumentsRouteProtocol) {
  Types doc{"D108", "D202", "A201"};
  std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  sim::ReceiverConfig cfg;
  cfg.protocols = {"P000", "A010", "A100", "D108", "A200", "D202", "D108"};  // no link protocol
  StartConfigured(cfg);
  LoadDocument(doc, sim::MakeWaypoints(2, "D108"), routes);
  EXPECT_EQ(Send_Routes(), 0);
  EXPECT_EQ(
      presenter.Texts(),
      std::vector<std::string>{
          "This GPS does not support link protocols.  A link protocol is required for route transfers."});
  EXPECT_EQ(RouteTransferProtocol, "A201");
  EXPECT_EQ(RouteRecordType, "D202");
  EXPECT_EQ(WaypointRecordType, "D108");
}

// A receiver that lists two types of a kind ahead of the document's: after
// the upload the document's types are the selected ones again.
TEST_F(TransferTest, UploadSelectsTheDocumentsTypesAgainAfterAReceiverWithSeveral) {
  Types doc{"D108", "D202", "A201"};
  std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  sim::ReceiverConfig cfg;
  cfg.protocols = {"P000", "L001", "A010", "A100", "D100", "D103", "A201", "D200", "D201", "D210"};
  StartConfigured(cfg);
  LoadDocument(doc, sim::MakeWaypoints(2, "D108"), routes);
  EXPECT_EQ(Send_Routes(), 1);
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(WaypointRecordTypeTo, "D100");
  EXPECT_EQ(RouteRecordTypeTo, "D200");
  EXPECT_EQ(WaypointRecordType, "D108");
  EXPECT_EQ(RouteRecordType, "D202");
  EXPECT_EQ(RouteTransferProtocol, "A201");
}

TEST_F(TransferTest, ReceiverWithoutKnownRecordTypesIsRefused) {
  sim::ReceiverConfig cfg;
  cfg.protocols = {"P000", "L001", "A010", "A100", "A200", "D999"};
  StartConfigured(cfg);
  EXPECT_TRUE(Receive_Waypoints());
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_NE(presenter.Messages[0].Message.find("waypoint record type"), std::string::npos);
  EXPECT_EQ(gps->CountReceived(10), 0);  // no transfer command went out
}

TEST_F(TransferTest, TraceShowsOpenAndCloseOfTheTransfer) {
  StartReceiver({"D108"}, sim::MakeWaypoints(1, "D108"));
  TraceFlag = true;
  EXPECT_FALSE(Receive_Waypoints());
  std::vector<std::string> labels;
  for (const std::string& line : TraceArray) labels.push_back(line.substr(0, line.find(':') + 1));
  // Identification, then the transfer with its own open and close.
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(TraceArray.back(), "    Close:sim");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "     Open:"), 2);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "    Close:"), 2);
}

TEST_F(TransferTest, InformationMenuItemShowsTheReceiversDescription) {
  StartReceiver({"D108"});
  App().AddMenuHandlers();
  MenuBar1().RunMenuEnabling();
  EXPECT_TRUE(GPSSystemInformation().isEnabled());
  EXPECT_TRUE(MenuBar1().Choose(GPSSystemInformation()));
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(Window1().Label5->text(), QStringLiteral("Simulated GPS Receiver"));
}

// Notes the bar's value each time it is painted.
class PaintLog : public QObject {
 public:
  std::vector<int> Values;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Values.push_back(static_cast<QProgressBar*>(watched)->value());
    return false;
  }
};

// Line damage strikes one frame of each kind of exchange: in place of the
// frame (the frame is lost and asked for again) or in front of it. The
// retry succeeds and the records arrive whole and in order. Damage that
// happens to form a whole frame is reported as a checksum error.
TEST_F(TransferTest, LineDamageIsFollowedByARetryThatSucceeds) {
  const std::vector<std::string> records = sim::MakeWaypoints(4, "D108");
  auto expectNoFailure = [&] {
    for (const std::string& text : presenter.Texts()) EXPECT_EQ(text, kChecksumMessage);
  };
  const std::string ackOfWaypoint = sim::EncodeFrame(6, std::string("\x23\x00", 2));
  for (sim::Damage damage : sim::kEveryDamage) {
    for (bool inFront : {false, true}) {
      SCOPED_TRACE(std::string(sim::DamageName(damage)) +
                   (inFront ? ", in front of the frame" : ", in its place"));
      auto fault = [&](Step step, int index, const std::string& frame) -> sim::Fault {
        if (inFront) return {step, FaultKind::Garbage, index, 1, -1, -1, sim::Damaged(frame, damage)};
        return {step, FaultKind::Damage, index, 1, static_cast<int>(damage)};
      };
      // Download: waypoint 2 of 4.
      StartReceiver({"D108"}, records, {}, {fault(Step::Record, 1, sim::EncodeFrame(35, records[1]))});
      EXPECT_FALSE(Receive_Waypoints());
      expectNoFailure();
      EXPECT_EQ(WaypointArray, records);
      EXPECT_LE(gps->CountReceived(21), 1);

      // Upload: the Ack of waypoint 2.
      StartReceiver({"D108"}, {}, {}, {fault(Step::RecordAck, 1, ackOfWaypoint)});
      LoadDocument({"D108"}, records);
      EXPECT_EQ(Send_Waypoints(), 4);
      expectNoFailure();
      EXPECT_EQ(heldWaypoints(gps->LastUpload()), records);
      EXPECT_TRUE(gps->LastUpload().complete);

      // Identification: the Ack of the Product Request, then the Product Data packet.
      for (Step step : {Step::ProductRequestAck, Step::ProductData}) {
        sim::ReceiverConfig cfg;
        cfg.description = "Damaged Line";
        cfg.protocols = sim::StandardProtocols("D108");
        cfg.faults = {fault(step, -1, sim::EncodeFrame(255, std::string("\xE8\x03\x2C\x01Other\0", 10)))};
        StartConfigured(cfg);
        GPSDescription.clear();
        EXPECT_FALSE(Initialize_GPS());
        expectNoFailure();
        EXPECT_EQ(GPSDescription, "Damaged Line");
        EXPECT_TRUE(ProtocolTable->Value("D108"));
        EXPECT_LE(gps->CountReceived(254), 2);
      }
    }
  }
}

// A receiver that sends an early Transfer Complete among the route rows, and
// the awaited row right behind it: the row is taken, not asked for again.
TEST_F(TransferTest, RouteRowBehindAnEarlyPacketIsTakenWithoutANak) {
  std::vector<RouteItem> routes = sim::MakeRoutes(2, 3, "D108", "D202", "A201");
  const std::string early = sim::EncodeFrame(12, std::string("\x04\x00", 2));
  for (int row = 1; row < static_cast<int>(routes.size()); row += 2) {
    SCOPED_TRACE(row);
    StartReceiver({"D108"}, {}, routes, {{Step::Record, FaultKind::Garbage, row, 1, -1, 30, early}});
    EXPECT_FALSE(Receive_Routes());
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(RouteArray.Rows, RouteRows(routes).Rows);
    EXPECT_EQ(gps->CountReceived(21), 0);
  }
}

// An L002 receiver has no route link packet: its routes come as headers and
// waypoints. Sent back, every waypoint arrives as a waypoint, with links
// between them again.
TEST_F(TransferTest, RouteDownloadedUnderL002ComesBackWhole) {
  const Types receiver{"D108", "D202", "A201", Link::L002};
  std::vector<RouteItem> routes = sim::MakeRoutes(2, 3, "D108", "D202", "A200");  // no links
  StartReceiver(receiver, {}, routes);
  ASSERT_FALSE(Receive_Routes());
  EXPECT_EQ(RouteArray.Rows, RouteRows(routes).Rows);
  EXPECT_EQ(RouteArrayTransferProtocol, "A200");
  std::vector<std::string> waypoints;
  for (const RouteItem& item : routes)
    if (item.kind == RouteItem::Kind::Waypoint) waypoints.push_back(item.record);
  WaypointArray = waypoints;
  WaypointArrayRecordType = "D108";
  WorkArray1 = waypoints;
  WorkArray2 = RouteArray;
  presenter.Messages.clear();
  EXPECT_EQ(Send_Routes(), 2);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{});
  using K = RouteItem::Kind;
  std::vector<K> kinds;
  std::vector<std::string> sent;
  for (const RouteItem& item : gps->LastUpload().RouteItems(Link::L002)) {
    kinds.push_back(item.kind);
    if (item.kind == K::Waypoint) sent.push_back(item.record);
  }
  const std::vector<K> route = {K::Header, K::Waypoint, K::Link, K::Waypoint, K::Link, K::Waypoint};
  std::vector<K> both = route;
  both.insert(both.end(), route.begin(), route.end());
  EXPECT_EQ(kinds, both);
  EXPECT_EQ(sent, waypoints);
}

// At 9600 baud the Product Data packet follows its Ack by tens of
// milliseconds; a wait time of 0 must not make it count as missing.
// A reply wait that a paced receiver meets on a busy machine: its longest
// answer here, the capability list, needs about 100 ms of the line, and 1 s
// leaves the rest to a machine whose every core is taken.
constexpr int32_t kPacedReplyWaitBase = 60;

TEST_F(TransferTest, IdentificationWithNoWaitTimeOnAPacedLine) {
  sim::ReceiverConfig cfg;
  cfg.description = "Paced Unit";
  cfg.protocols = sim::StandardProtocols("D108");
  cfg.pace_9600 = true;
  StartConfigured(cfg);
  SetReplyWaitBase(kPacedReplyWaitBase);
  PreferenceWaitTime = 0;
  EXPECT_FALSE(Initialize_GPS());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{});
  EXPECT_EQ(GPSDescription, "Paced Unit");
  EXPECT_EQ(gps->CountReceived(254), 1);
  EXPECT_TRUE(ProtocolTable->Value("D108"));
}

TEST_F(TransferTest, UploadOfMoreRecordsThanTheCountHoldsIsRefused) {
  StartReceiver({"D108"});
  LoadDocument({"D108"}, std::vector<std::string>(65536, sim::MakeWaypoint("D108", "MANY", 1.0, 2.0)));
  EXPECT_EQ(Send_Waypoints(), 0);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{
                "There are too many waypoints to send to the GPS at once.  At most 65535 can be sent."});
  EXPECT_EQ(gps->CountReceived(27), 0);  // no Records packet
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

// The message that ends a transfer is read under the standard pointer, the
// fallback's included.
TEST_F(TransferTest, TransferMessagesAreShownUnderTheStandardPointer) {
  StartReceiver({"D108"}, sim::MakeWaypoints(2, "D108"), {}, {{Step::CommandAck, FaultKind::Silence, -1, 0}});
  EXPECT_TRUE(Receive_Waypoints());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS is not communicating with your computer."});
  sim::ReceiverConfig unsupported;
  unsupported.product_id = 8;  // no capability list, and not in the fallback table
  StartConfigured(unsupported);
  EXPECT_TRUE(Receive_Waypoints());
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"This GPS is not supported.  Product ID: 8"});
  EXPECT_EQ(presenter.Cursors, std::vector<MouseCursor>(2, MouseCursor::Standard));
  EXPECT_EQ(ApplicationCursor(), MouseCursor::Standard);
}

// Notes what reaches it.
class EventLog : public QObject {
 public:
  std::vector<QEvent::Type> Types;
  bool event(QEvent* e) override {
    Types.push_back(e->type());
    return QObject::event(e);
  }
};

// A download that waits on the line: the window is painted meanwhile, while a
// timer, a request to close a window and a document opened from the desktop
// wait until the transfer is over, so that no handler of the program runs
// inside it.
TEST_F(TransferTest, WindowPaintsDuringATransferWhileTheProgramsHandlersWait) {
  Window1().show();
  QApplication::processEvents();
  std::vector<std::string> records = sim::MakeWaypoints(3, "D108");
  StartReceiver({"D108"}, records, {}, {{Step::Record, FaultKind::Delay, 1, 1, -1, 150}});
  PaintLog paints;
  Window1().ProgressBar1->installEventFilter(&paints);
  EventLog requests;
  bool timerFired = false;
  QTimer::singleShot(5, [&] { timerFired = true; });
  QCoreApplication::postEvent(&requests, new QCloseEvent);
  QCoreApplication::postEvent(&requests, new QFileOpenEvent(QStringLiteral("/tmp/Elsewhere.Vesk")));
  EXPECT_FALSE(Receive_Waypoints());
  EXPECT_EQ(WaypointArray, records);
  EXPECT_FALSE(paints.Values.empty());  // painted inside the transfer
  EXPECT_TRUE(requests.Types.empty());
  EXPECT_FALSE(timerFired);
  Window1().ProgressBar1->removeEventFilter(&paints);
  // Back in the event loop, everything held back arrives.
  for (QDeadlineTimer hang(60000); (!timerFired || requests.Types.size() < 2) && !hang.hasExpired();) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_TRUE(timerFired);
  EXPECT_EQ(requests.Types, (std::vector<QEvent::Type>{QEvent::Close, QEvent::FileOpen}));
  Window1().hide();
}

// Each record is followed by a wait of the link, in which the window's events
// run: the bar is painted there when its filled part has grown.
TEST_F(TransferTest, ProgressBarIsRedrawnWhenItsFillGrows) {
  Window1().show();
  QApplication::processEvents();
  QProgressBar* bar = Window1().ProgressBar1;
  const int width = bar->width();
  ASSERT_GT(width, 10);
  // Fewer records than pixels: every record is drawn; many more: about one
  // draw per pixel, each less than a pixel behind the value.
  for (int n : {1, 7, width / 2, width * 20 + 3}) {
    SCOPED_TRACE(n);
    Show_Progress("Waypoints:", n);
    QApplication::processEvents();
    PaintLog log;
    bar->installEventFilter(&log);
    for (int i = 1; i <= n; ++i) {
      Advance_Progress();
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      const int shown = log.Values.empty() ? 0 : log.Values.back();  // 0 was painted before
      EXPECT_LT(static_cast<int64_t>(i - shown) * width / n, 1) << "record " << i;
    }
    bar->removeEventFilter(&log);
    EXPECT_EQ(bar->value(), n);
    EXPECT_EQ(log.Values.back(), n);
    if (n <= width)
      EXPECT_EQ(static_cast<int>(log.Values.size()), n);
    else
      EXPECT_LE(static_cast<int>(log.Values.size()), width + 2);
  }
  Window1().hide();
}

// The Ack of the first waypoint comes only once the waypoint has gone again,
// right ahead of the Ack of the second sending, and is taken as the answer.
// The Ack of the second sending must not then be taken for the second
// waypoint's, which the receiver refuses.
TEST_F(TransferTest, LateAckIsNotTakenForTheNextRecords) {
  // The first waypoint reaches the receiver twice, so the second is its third packet.
  StartReceiver({"D108"}, {}, {},
                {{Step::RecordAck, FaultKind::Hold, 0, 1}, {Step::RecordAck, FaultKind::Nak, 2, 0}});
  LoadDocument({"D108"}, sim::MakeWaypoints(2, "D108"));
  EXPECT_EQ(Send_Waypoints(), 1);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS has rejected waypoint WP0002."});
  EXPECT_FALSE(gps->LastUpload().complete);
}

// The retry paths of the identification, a download and an upload, on an
// unpaced line and on a line paced at 9600 baud in 1-byte writes, where the
// receiver is still sending its answer to the first attempt when the program
// finds that answer wanting; there also with each message read slowly, so
// that the whole answer has come meanwhile. A fault once: the second attempt
// succeeds, with the right records on each side. Twice: the message of the
// second failure. The upload's answers are also read from a paced receiver
// that takes half a second over each answer.
enum class Exchange { Identify, Download, Upload };
enum class Line { Unpaced, Paced, PacedReadSlowly, PacedSlowReceiver };

struct RetryPath {
  const char* name;
  Exchange exchange;
  std::vector<sim::Fault> faults;
  std::vector<std::string> messages;
  bool fails = false;
  int accepted = 2;  // waypoints counted (upload)
  int records = 2;
  // The receiver's manner beyond the faults; a slow one needs a reply wait
  // that its answers fit in (0: the line's).
  std::function<void(sim::ReceiverConfig&)> receiver = {};
  int32_t replyWaitBase = 0;
  int held = -1;  // waypoints the receiver holds (upload; -1: those counted)
};

const char* const kLineNames[] = {"Unpaced", "Paced", "PacedReadSlowly", "PacedSlowReceiver"};

// Name the case in the test's name and in its failures.
void PrintTo(const RetryPath& path, std::ostream* os) { *os << path.name; }
void PrintTo(Line line, std::ostream* os) { *os << kLineNames[static_cast<int>(line)]; }

const std::string kStray = sim::EncodeFrame(99, "stray");

// A receiver that takes half a second over each answer, and a reply wait of
// about a second that its answers fit in; its first Ack of a waypoint comes
// 150 ms after that wait, within the quiet time after it that the receiver's
// pace gives (half a second and more): the waypoint's answer.
constexpr int32_t kSlowReplyWaitBase = 60;
constexpr int kSlowReplyMs = 500;
void slowReceiver(sim::ReceiverConfig& cfg) { cfg.reply_delay_ms = kSlowReplyMs; }
constexpr int kFirstAckMs = (kSlowReplyWaitBase + test::kTestPreferenceWaitTime) * 1000 / 60 + 150;
constexpr int kFirstAckDelayMs = kFirstAckMs - kSlowReplyMs;
const sim::Fault kFirstAckAfterTheReplyWait{Step::RecordAck, FaultKind::Delay, 0, 1, -1, kFirstAckDelayMs};

void listBehindProductData(sim::ReceiverConfig& cfg) { cfg.list_behind_product_data = true; }

const char* const kInvalidResponse = "An invalid response was received from the GPS.";
const char* const kInvalidData = "Invalid data was received from the GPS.";

const std::vector<RetryPath> kRetryPaths = {
    {"DamagedFirstReply",
     Exchange::Identify,
     {{Step::ProductRequestAck, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage}},
    {"DamagedFirstReplyTwice",
     Exchange::Identify,
     {{Step::ProductRequestAck, FaultKind::BadChecksum, -1, 0}},
     {kChecksumMessage, kChecksumMessage, kInvalidResponse},
     true},
    {"StrayFrameBeforeTheAck",
     Exchange::Identify,
     {{Step::ProductRequestAck, FaultKind::Garbage, -1, 1, -1, -1, kStray}},
     {}},
    {"StrayFrameBeforeTheAckTwice",
     Exchange::Identify,
     {{Step::ProductRequestAck, FaultKind::Garbage, -1, 0, -1, -1, kStray}},
     {kInvalidResponse},
     true},
    {"DamagedCapabilityList",
     Exchange::Identify,
     {{Step::ProtocolArray, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage}},
    // A capability list right behind the Product Data, without waiting for
    // the Ack: the list that came with the good Product Data is the one read,
    // also for a product that the fallback table holds (71: D155).
    {"ListRightBehindADamagedProductData",
     Exchange::Identify,
     {{Step::ProductData, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage},
     false,
     2,
     2,
     listBehindProductData},
    {"ListRightBehindADamagedProductDataOfAKnownProduct",
     Exchange::Identify,
     {{Step::ProductData, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage},
     false,
     2,
     2,
     [](sim::ReceiverConfig& cfg) {
       cfg.list_behind_product_data = true;
       cfg.product_id = 71;
     }},
    {"DamagedCapabilityListTwice",
     Exchange::Identify,
     {{Step::ProtocolArray, FaultKind::BadChecksum, -1, 0}},
     {kChecksumMessage, kChecksumMessage, "An invalid packet was received from the GPS."},
     true},

    {"DamagedCommandAck",
     Exchange::Download,
     {{Step::CommandAck, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage}},
    {"DamagedCommandAckTwice",
     Exchange::Download,
     {{Step::CommandAck, FaultKind::BadChecksum, -1, 0}},
     {kChecksumMessage, kChecksumMessage, kInvalidData},
     true},
    {"StrayFrameBeforeTheCommandAck",
     Exchange::Download,
     {{Step::CommandAck, FaultKind::Garbage, -1, 1, -1, -1, kStray}},
     {}},
    {"StrayFrameBeforeTheCommandAckTwice",
     Exchange::Download,
     {{Step::CommandAck, FaultKind::Garbage, -1, 0, -1, -1, kStray}},
     {kInvalidData},
     true},
    {"DamagedRecord", Exchange::Download, {{Step::Record, FaultKind::BadChecksum, 1, 1}}, {kChecksumMessage}},
    {"DamagedRecordTwice",
     Exchange::Download,
     {{Step::Record, FaultKind::BadChecksum, 1, 0}},
     {kChecksumMessage, kChecksumMessage, "An invalid waypoint packet was received from GPS."},
     true},
    {"LostRecord", Exchange::Download, {{Step::Record, FaultKind::Silence, 1, 1}}, {}},
    {"LostRecordTwice",
     Exchange::Download,
     {{Step::Record, FaultKind::Silence, 1, 0}},
     {"An invalid waypoint packet was received from GPS."},
     true},
    {"DamagedTransferComplete",
     Exchange::Download,
     {{Step::XferComplete, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage}},
    {"DamagedTransferCompleteTwice",
     Exchange::Download,
     {{Step::XferComplete, FaultKind::BadChecksum, -1, 0}},
     {kChecksumMessage, kChecksumMessage, "A Transfer Complete packet was not received from GPS."},
     true},

    // Twenty damaged frames arriving together in place of a record: one
    // message, one Nak, and the record sent again is taken.
    {"TwentyDamagedFramesInOneBurst",
     Exchange::Download,
     {{Step::Record, FaultKind::Burst, 1, 1, 20}},
     {kChecksumMessage}},
    // Position packets every half second in place of the second waypoint:
    // the waypoint's wait runs from its request, then the Nak's.
    {"PacketsOfAnotherKindInsteadOfARecord",
     Exchange::Download,
     {{Step::Record, FaultKind::Stream, 1, 0, 30, 500}},
     {"An invalid waypoint packet was received from GPS."},
     true,
     2,
     2,
     {},
     kSlowReplyWaitBase},

    {"DamagedRecordsAck",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::BadChecksum, -1, 1}},
     {kChecksumMessage}},
    {"DamagedRecordsAckTwice",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::BadChecksum, -1, 0}},
     {kChecksumMessage, kChecksumMessage, kInvalidData},
     true,
     0},
    {"StrayFrameBeforeTheRecordsAck",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::Garbage, -1, 1, -1, -1, kStray}},
     {}},
    {"StrayFrameBeforeTheRecordsAckTwice",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::Garbage, -1, 0, -1, -1, kStray}},
     {kInvalidData},
     true,
     0},
    {"DamagedRecordAck",
     Exchange::Upload,
     {{Step::RecordAck, FaultKind::BadChecksum, 1, 1}},
     {kChecksumMessage}},
    // The receiver stores the second waypoint each time: its second sending
    // is the receiver's third record.
    {"DamagedRecordAckTwice",
     Exchange::Upload,
     {{Step::RecordAck, FaultKind::BadChecksum, 1, 1}, {Step::RecordAck, FaultKind::BadChecksum, 2, 1}},
     {kChecksumMessage, kChecksumMessage, kInvalidData},
     true,
     1,
     2,
     {},
     0,
     2},
    {"LostRecordAck", Exchange::Upload, {{Step::RecordAck, FaultKind::Silence, 1, 1}}, {}},
    {"LostRecordAckTwice",
     Exchange::Upload,
     {{Step::RecordAck, FaultKind::Silence, 1, 1}, {Step::RecordAck, FaultKind::Silence, 2, 1}},
     {"The GPS is not communicating with your computer."},
     true,
     1,
     2,
     {},
     0,
     2},
    {"NakAfterAStrayFrame",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::Garbage, -1, 1, -1, -1, kStray},
      {Step::RecordAck, FaultKind::Nak, 1, 1, -1, -1, kStray}},
     {}},
    // A stray frame ahead of the Records packet's Ack, then a refusal: told,
    // and counted as refused, not taken on a late Ack of the record before.
    {"NakAfterAStrayFrameTwice",
     Exchange::Upload,
     {{Step::RecordsAck, FaultKind::Garbage, -1, 1, -1, -1, kStray},
      {Step::RecordAck, FaultKind::Nak, 1, 1, -1, -1, kStray},
      {Step::RecordAck, FaultKind::Nak, 1, 2}},
     {"The GPS has rejected waypoint WP0002."},
     true,
     1},
    // A slow receiver whose first Ack comes after the reply wait, within the
    // quiet time: that Ack is the first waypoint's, which does not go again,
    // and a waypoint it refuses or ignores is not counted.
    {"SlowReceiverRefusesTheThird",
     Exchange::Upload,
     {kFirstAckAfterTheReplyWait, {Step::RecordAck, FaultKind::Nak, 2, 0}},
     {"The GPS has rejected waypoint WP0003."},
     true,
     2,
     3,
     slowReceiver,
     kSlowReplyWaitBase},
    {"SlowReceiverIgnoresTheThird",
     Exchange::Upload,
     {kFirstAckAfterTheReplyWait,
      {Step::RecordAck, FaultKind::Silence, 2, 1},
      {Step::RecordAck, FaultKind::Silence, 3, 1}},
     {"The GPS is not communicating with your computer."},
     true,
     2,
     3,
     slowReceiver,
     kSlowReplyWaitBase,
     3},
};

// A receiver that answers the identification and the count at once, and
// only then turns slow: half a second over each waypoint, its first Ack late
// beyond any quiet time learnt so far, and from the third waypoint on every
// one refused. Where the program can no longer tell whose Ack it holds, it
// says so and counts only waypoints the receiver holds; it never reports the
// upload complete.
TEST_F(TransferTest, AnUploadCountsNoWaypointTheReceiverMayNotHold) {
  // The first waypoint reaches the receiver twice, so the third is its fourth packet.
  constexpr int kThirdAfterARetriedFirst = 3;
  const std::vector<std::string> records = sim::MakeWaypoints(4, "D108");
  StartReceiver({"D108"}, {}, {},
                {{Step::RecordAck, FaultKind::Delay, 0, 1, -1, kFirstAckMs},
                 {Step::RecordAck, FaultKind::Nak, kThirdAfterARetriedFirst, 0},
                 {Step::RecordAck, FaultKind::Delay, -1, 0, -1, kSlowReplyMs}});
  SetReplyWaitBase(kSlowReplyWaitBase);
  LoadDocument({"D108"}, records);
  const int32_t accepted = Send_Waypoints();
  const std::vector<std::string> held = heldWaypoints(gps->LastUpload());
  EXPECT_LT(accepted, 4);
  for (int32_t i = 0; i < accepted; ++i)
    EXPECT_NE(std::find(held.begin(), held.end(), records[static_cast<std::size_t>(i)]), held.end()) << i;
  EXPECT_EQ(presenter.Texts().size(), 1u);
  EXPECT_FALSE(gps->LastUpload().complete);
}

class RetryPathTest : public TransferTest,
                      public ::testing::WithParamInterface<std::tuple<RetryPath, Line>> {};

TEST_P(RetryPathTest, RecoversOnTheSecondAttemptOrTellsTheFailure) {
  const auto& [c, line] = GetParam();
  const bool paced = line != Line::Unpaced;
  const std::vector<std::string> records = sim::MakeWaypoints(c.records, "D108");
  sim::ReceiverConfig cfg;
  cfg.description = "Retried Unit";
  cfg.protocols = sim::StandardProtocols("D108");
  cfg.waypoints = records;
  cfg.faults = c.faults;
  cfg.pace_9600 = paced;
  cfg.pace_chunk = 1;
  if (c.receiver) c.receiver(cfg);
  StartConfigured(cfg);
  if (paced) SetReplyWaitBase(kPacedReplyWaitBase);
  if (c.replyWaitBase > 0) SetReplyWaitBase(c.replyWaitBase);
  if (line == Line::PacedReadSlowly) presenter.HoldMs = 300;
  switch (c.exchange) {
    case Exchange::Identify:
      GPSDescription.clear();
      EXPECT_EQ(Initialize_GPS(), c.fails);
      if (!c.fails) {
        EXPECT_EQ(GPSDescription, "Retried Unit");
      }
      // The receiver's own list, not the fallback table's.
      EXPECT_EQ(ProtocolTable->Value("A001"), !c.fails);
      EXPECT_EQ(ProtocolTable->Value("D108"), !c.fails);
      break;
    case Exchange::Download: {
      const int32_t start = Ticks();
      EXPECT_EQ(Receive_Waypoints(), c.fails);
      EXPECT_EQ(WaypointArray, c.fails ? std::vector<std::string>{} : records);
      // Whatever the receiver sends, the download ends within the waits of
      // a record and its Nak, the drain between them and the identification
      // (a second each at most).
      EXPECT_LT(Ticks() - start, 3 * Reply_Wait() + 4 * 60);
      break;
    }
    case Exchange::Upload: {
      LoadDocument({"D108"}, records);
      EXPECT_EQ(Send_Waypoints(), c.accepted);
      const sim::Upload up = gps->LastUpload();
      const int held = c.held < 0 ? c.accepted : c.held;
      EXPECT_EQ(heldWaypoints(up), std::vector<std::string>(records.begin(), records.begin() + held));
      EXPECT_EQ(up.complete, !c.fails);
      break;
    }
  }
  EXPECT_EQ(presenter.Texts(), c.messages);
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

std::string retryPathName(const ::testing::TestParamInfo<RetryPathTest::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + kLineNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Lines, RetryPathTest,
                         ::testing::Combine(::testing::ValuesIn(kRetryPaths),
                                            ::testing::Values(Line::Unpaced, Line::Paced,
                                                              Line::PacedReadSlowly)),
                         retryPathName);

// An upload's answers read whole, on an unpaced line and on one paced at
// 9600 baud in 1-byte writes. Noise in front of a record's sound Ack (a
// damaged frame, a frame of another id, twenty damaged Acks) is passed over:
// every record reaches the receiver once, in order, and is counted. A route
// row whose answer could not be read is not sent again: the route would
// hold it twice. An answer too many (an Ack or a Nak right behind an Ack)
// ends the upload, and the count never names a record the receiver does
// not hold; a route counts only once all of its rows were taken.
enum class Sending { Waypoints, Routes };

struct AnswerPath {
  const char* name;
  Sending sending;
  std::vector<sim::Fault> faults;
  std::vector<std::string> messages;  // the messages, in order; with oneOf, one of them
  int result;                         // kWhole: every record once, in order, the transfer complete
  bool oneOf = false;
  bool throughTheWindow = false;  // also sent with Send, the record kind Route, then All
  int sentOnce = -1;              // a route row that the program must have sent once only
};

constexpr int kWhole = -1;
constexpr int kAnyHeld = -2;  // depends on the line's timing; the records counted must be held

void PrintTo(const AnswerPath& path, std::ostream* os) { *os << path.name; }

constexpr int kRouteWaypointPacket = 30;  // L001
constexpr int kWaypointPacket = 35;

const char* const kRouteInvalidAck = "An invalid Ack packet was received from the GPS.";
const char* const kWaypointInvalidAck = "An invalid Ack packet was received from GPS.";

// A frame of another id, and an Ack or a Nak of a waypoint (L001).
const std::string kOtherFrame = sim::EncodeFrame(51, std::string(8, '\0'));
const std::string kWaypointAck = sim::EncodeFrame(6, std::string("\x23\x00", 2));
const std::string kWaypointNak = sim::EncodeFrame(21, std::string("\x23\x00", 2));
const std::string kRouteWaypointNak = sim::EncodeFrame(21, std::string("\x1E\x00", 2));

// Five waypoints; two routes of two waypoints under A201 (rows: header,
// waypoint, link, waypoint, then the second route's four), whose first
// waypoints are rows 1 and 5; for the window, one such route.
const std::vector<AnswerPath> kAnswerPaths = {
    {"DamagedFrameBeforeAWaypointsAck",
     Sending::Waypoints,
     {{Step::RecordAck, FaultKind::Ahead, 1, 1}},
     {kChecksumMessage},
     kWhole},
    {"OtherFrameBeforeAWaypointsAck",
     Sending::Waypoints,
     {{Step::RecordAck, FaultKind::Ahead, 1, 1, -1, -1, kOtherFrame}},
     {},
     kWhole},
    {"TwentyDamagedAcksBeforeAWaypointsAck",
     Sending::Waypoints,
     {{Step::RecordAck, FaultKind::Ahead, 1, 1, 20}},
     {kChecksumMessage},
     kWhole},
    {"DamagedFrameBeforeARouteWaypointsAck",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Ahead, 5, 1}},
     {kChecksumMessage},
     kWhole},
    {"OtherFrameBeforeARouteWaypointsAck",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Ahead, 5, 1, -1, -1, kOtherFrame}},
     {},
     kWhole},
    {"TwentyDamagedAcksBeforeARouteWaypointsAck",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Ahead, 5, 1, 20}},
     {kChecksumMessage},
     kWhole},
    // Nothing sound after the damaged Ack: the receiver may hold the row.
    {"DamagedAckOfARouteWaypoint",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::BadChecksum, 5, 1}},
     {kChecksumMessage, kRouteInvalidAck},
     1,
     false,
     false,
     5},
    // A receiver that sends one answer too many, then refuses a later
    // waypoint (the third, whichever packet reaches it in that place).
    {"ExtraAckAfterAWaypointsAck",
     Sending::Waypoints,
     {{Step::RecordAck, FaultKind::Behind, 0, 1}, {Step::RecordAck, FaultKind::Nak, 2, 0}},
     {kWaypointInvalidAck, "The GPS has rejected waypoint WP0003.", "The GPS has rejected waypoint WP0004."},
     kAnyHeld,
     true},
    {"NakAfterAWaypointsAck",
     Sending::Waypoints,
     {{Step::RecordAck, FaultKind::Behind, 0, 1, -1, -1, kWaypointNak},
      {Step::RecordAck, FaultKind::Nak, 2, 0}},
     {kWaypointInvalidAck, "The GPS has rejected waypoint WP0002."},
     kAnyHeld,
     true},
    {"ExtraAckAfterARouteWaypointsAck",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Behind, 1, 1}},
     {kRouteInvalidAck},
     kAnyHeld},
    {"NakAfterARouteWaypointsAck",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Behind, 1, 1, -1, -1, kRouteWaypointNak}},
     {kRouteInvalidAck},
     kAnyHeld},
    {"RouteWhoseFirstWaypointIsRefusedTwice",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::Nak, 1, 0, -1, -1, {}, kRouteWaypointPacket}},
     {"The GPS has rejected route ROUTE 1."},
     0,
     false,
     true},
    {"CutAckOfARouteWaypoint",
     Sending::Routes,
     {{Step::RecordAck,
       FaultKind::Damage,
       1,
       1,
       static_cast<int>(sim::Damage::Cut),
       -1,
       {},
       kRouteWaypointPacket}},
     {kRouteInvalidAck},
     0,
     false,
     true,
     1},
    {"RouteThatLosesTheLineAfterItsHeader",
     Sending::Routes,
     {{Step::RecordAck, FaultKind::CloseLine, 1, 1, -1, -1, {}, kRouteWaypointPacket}},
     {"The GPS is not communicating with your computer."},
     0,
     false,
     true},
};

class UploadAnswerTest : public TransferTest,
                         public ::testing::WithParamInterface<std::tuple<AnswerPath, Line>> {
 protected:
  void Plug(const AnswerPath& c, Line line) {
    sim::ReceiverConfig cfg;
    cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
    cfg.faults = c.faults;
    cfg.pace_9600 = line != Line::Unpaced;
    cfg.pace_chunk = 1;
    if (line == Line::PacedSlowReceiver) slowReceiver(cfg);
    StartConfigured(cfg);
    if (line == Line::PacedSlowReceiver)
      SetReplyWaitBase(kSlowReplyWaitBase);
    else if (cfg.pace_9600)
      SetReplyWaitBase(kPacedReplyWaitBase);
  }

  // The receiver holds no header and no route waypoint twice (the links are
  // all alike: the prefix check below sees those).
  void ExpectNoRowTwice() {
    std::vector<std::string> rows;
    for (const sim::Upload& up : gps->Uploads())
      for (const RouteItem& item : up.RouteItems(Link::L001))
        if (item.kind != RouteItem::Kind::Link) rows.push_back(item.record);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "the receiver holds a row twice";
  }

  // How often the program sent this record.
  int TimesSent(const std::string& record) {
    const std::vector<sim::Frame> frames = gps->ReceivedFrames();
    return static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [&](const sim::Frame& f) { return f.data == record; }));
  }

  void ExpectMessages(const AnswerPath& c) {
    if (!c.oneOf) {
      EXPECT_EQ(presenter.Texts(), c.messages);
      return;
    }
    ASSERT_EQ(presenter.Texts().size(), 1u) << ::testing::PrintToString(presenter.Texts());
    EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), presenter.Texts()[0]), c.messages.end())
        << presenter.Texts()[0];
  }

  const Types types{"D108", "D202", "A201"};
};

TEST_P(UploadAnswerTest, TheCountNamesOnlyWhatTheReceiverHolds) {
  const auto& [c, line] = GetParam();
  if (c.sending == Sending::Waypoints) {
    const std::vector<std::string> records = sim::MakeWaypoints(5, "D108");
    Plug(c, line);
    LoadDocument(types, records);
    const int32_t result = Send_Waypoints();
    ExpectMessages(c);
    const sim::Upload up = gps->LastUpload();
    if (c.result == kWhole) {
      EXPECT_EQ(result, 5);
      EXPECT_EQ(up.Waypoints(Link::L001), records);
      EXPECT_TRUE(up.complete);
    } else {
      if (c.result != kAnyHeld) {
        EXPECT_EQ(result, c.result);
      }
      // The first `result` waypoints of the document, each held.
      const std::vector<std::string> held = up.Waypoints(Link::L001);
      for (int32_t i = 0; i < result; ++i)
        EXPECT_NE(std::find(held.begin(), held.end(), records[static_cast<std::size_t>(i)]), held.end())
            << "counted " << result << ", but the receiver does not hold waypoint " << i + 1;
      EXPECT_FALSE(up.complete);
    }
    return;
  }

  const std::vector<RouteItem> routes =
      sim::MakeRoutes(c.throughTheWindow ? 1 : 2, 2, "D108", "D202", "A201");
  std::vector<std::string> waypoints;
  for (const RouteItem& item : routes)
    if (item.kind == RouteItem::Kind::Waypoint) waypoints.push_back(item.record);
  Plug(c, line);
  LoadDocument(types, waypoints, routes);
  const int32_t result = Send_Routes();
  ExpectMessages(c);
  ExpectNoRowTwice();
  if (c.sentOnce >= 0) {
    EXPECT_EQ(TimesSent(routes[static_cast<std::size_t>(c.sentOnce)].record), 1);
  }
  const std::vector<RouteItem> held = gps->LastUpload().RouteItems(Link::L001);
  if (c.result == kWhole) {
    EXPECT_EQ(result, 2);
    EXPECT_EQ(held, routes);
    EXPECT_TRUE(gps->LastUpload().complete);
  } else {
    if (c.result != kAnyHeld) {
      EXPECT_EQ(result, c.result);
    }
    // What the receiver holds is the document's rows from the first, each
    // once, and covers every route counted.
    ASSERT_LE(held.size(), routes.size());
    EXPECT_TRUE(std::equal(held.begin(), held.end(), routes.begin()));
    EXPECT_GE(held.size(), static_cast<std::size_t>(4 * result)) << "counted " << result;
    EXPECT_FALSE(gps->LastUpload().complete);
  }
  if (!c.throughTheWindow) return;

  // The same through the window: the route alone, then all waypoints and
  // routes; the status line never says that the route was sent.
  Window1Class& w = Window1();
  for (QRadioButton* kind : {w.RadioButton2, w.RadioButton3}) {
    SCOPED_TRACE(kind->text().toStdString());
    Plug(c, line);
    LoadDocument(types, waypoints, routes);
    Display_Waypoints();
    Display_Routes();
    w.PopupMenu2->setCurrentIndex(0);
    w.PopupMenu3->setCurrentIndex(0);
    kind->setChecked(true);
    w.Label5->setText(QStringLiteral("before"));
    // A click on Send, queued as the window system queues it; the upload
    // runs inside its handling, and the status line is written at its end.
    w.show();
    test::QueueClick(*w.Canvas1);
    const std::size_t told = c.oneOf ? 1 : c.messages.size();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return presenter.Texts().size() >= told && !w.Serial1.IsOpen(); }, 60000));
    QCoreApplication::processEvents();
    w.hide();
    ExpectMessages(c);
    const std::string status = w.Label5->text().toStdString();
    EXPECT_EQ(status.find("route was sent"), std::string::npos) << status;
    if (kind == w.RadioButton2) {
      EXPECT_EQ(status, "before");
    } else {
      EXPECT_EQ(status, "2 waypoints and 0 routes were sent to the GPS");
    }
    ExpectNoRowTwice();
  }
}

std::string answerPathName(const ::testing::TestParamInfo<UploadAnswerTest::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + kLineNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Lines, UploadAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kAnswerPaths),
                                            ::testing::Values(Line::Unpaced, Line::Paced,
                                                              Line::PacedSlowReceiver)),
                         answerPathName);

// A route row reaches the receiver once, whatever happens to its answer on
// the way back: the receiver stores every row it receives whole. Two routes
// of two waypoints under A201 (rows: header, waypoint, link, waypoint, and
// the second route's four); the answer of the second route's header, first
// waypoint or first link is spoiled. Only a Nak brings the row again; after
// any other answer the upload ends, the first route alone counted.
enum class RowAnswer {
  CutShort,
  ByteLost,
  ByteAdded,
  WrongChecksum,
  Dropped,
  NamingAnotherPacket,
  LateWithinTheQuietTime,  // 50 ms after the reply wait
  LateAfterTheQuietTime,
  Refused,  // a Nak, then the Ack
};

const char* const kRowAnswerNames[] = {"CutShort",
                                       "ByteLost",
                                       "ByteAdded",
                                       "WrongChecksum",
                                       "Dropped",
                                       "NamingAnotherPacket",
                                       "LateWithinTheQuietTime",
                                       "LateAfterTheQuietTime",
                                       "Refused"};
const char* const kSpoiledRowNames[] = {"Header", "Waypoint", "Link"};
void PrintTo(RowAnswer answer, std::ostream* os) { *os << kRowAnswerNames[static_cast<int>(answer)]; }

class RouteRowAnswerTest
    : public TransferTest,
      public ::testing::WithParamInterface<std::tuple<RowAnswer, int /*row of the second route*/, Line>> {
 protected:
  // The fault on the answer to row `row`, with the line's reply wait.
  static sim::Fault FaultOn(RowAnswer answer, int row, Line line) {
    const int replyWaitMs = (ReplyWaitBase() + PreferenceWaitTime) * 1000 / 60;
    // A slow receiver's answers are late by its own pace already.
    const int pace = line == Line::PacedSlowReceiver ? kSlowReplyMs : 0;
    auto damage = [&](sim::Damage d) {
      return sim::Fault{Step::RecordAck, FaultKind::Damage, row, 1, static_cast<int>(d)};
    };
    switch (answer) {
      case RowAnswer::CutShort:
        return damage(sim::Damage::Cut);
      case RowAnswer::ByteLost:
        return damage(sim::Damage::ByteLost);
      case RowAnswer::ByteAdded:
        return damage(sim::Damage::ByteAdded);
      case RowAnswer::WrongChecksum:
        return {Step::RecordAck, FaultKind::BadChecksum, row, 1};
      case RowAnswer::Dropped:
        return {Step::RecordAck, FaultKind::Silence, row, 1};
      case RowAnswer::NamingAnotherPacket:
        return {Step::RecordAck, FaultKind::AckOtherId, row, 1};
      case RowAnswer::LateWithinTheQuietTime:
        return {Step::RecordAck, FaultKind::Delay, row, 1, -1, replyWaitMs + 50 - pace};
      case RowAnswer::LateAfterTheQuietTime:
        // The quiet time is never longer than the reply wait.
        return {Step::RecordAck, FaultKind::Delay, row, 1, -1, 2 * replyWaitMs + 300 - pace};
      case RowAnswer::Refused:
        return {Step::RecordAck, FaultKind::Nak, row, 1};
    }
    return {};
  }

  // The record packets that reached the receiver, in order.
  std::vector<std::string> RowsSent() const {
    const sim::LinkPids pids = sim::PidsOf(Link::L001);
    std::vector<std::string> rows;
    for (const sim::Frame& f : gps->ReceivedFrames())
      if (f.id == pids.rte_hdr || f.id == pids.rte_wpt || f.id == pids.rte_link) rows.push_back(f.data);
    return rows;
  }
};

TEST_P(RouteRowAnswerTest, ARowReachesTheReceiverOnce) {
  const auto& [answer, row, line] = GetParam();
  const std::vector<RouteItem> routes = sim::MakeRoutes(2, 2, "D108", "D202", "A201");
  const std::size_t spoiled = 4 + static_cast<std::size_t>(row);
  std::vector<std::string> waypoints;
  for (const RouteItem& item : routes)
    if (item.kind == RouteItem::Kind::Waypoint) waypoints.push_back(item.record);

  sim::ReceiverConfig cfg;
  cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
  cfg.pace_9600 = line != Line::Unpaced;
  cfg.pace_chunk = 1;
  if (line == Line::PacedSlowReceiver) slowReceiver(cfg);
  SetReplyWaitBase(line == Line::Unpaced ? test::kTestReplyWaitBase
                   : line == Line::Paced ? kPacedReplyWaitBase
                                         : kSlowReplyWaitBase);
  cfg.faults = {FaultOn(answer, static_cast<int>(spoiled), line)};
  StartConfigured(cfg);
  LoadDocument({"D108", "D202", "A201"}, waypoints, routes);
  const int32_t result = Send_Routes();

  std::vector<std::string> rows;
  for (const RouteItem& item : routes) rows.push_back(item.record);
  const std::vector<std::string> upToTheSpoiled(rows.begin(),
                                                rows.begin() + static_cast<std::ptrdiff_t>(spoiled) + 1);
  const std::vector<RouteItem> held = gps->LastUpload().RouteItems(Link::L001);
  const std::vector<RouteItem> heldUpToTheSpoiled(routes.begin(),
                                                  routes.begin() + static_cast<std::ptrdiff_t>(spoiled) + 1);
  const std::vector<std::string> notCommunicating{"The GPS is not communicating with your computer."};
  auto expectWhole = [&] {
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(presenter.Texts().empty()) << ::testing::PrintToString(presenter.Texts());
    EXPECT_EQ(held, routes);
    EXPECT_TRUE(gps->LastUpload().complete);
  };
  // The upload ended at the spoiled row, sent once and held by the receiver.
  auto expectEnded = [&](const std::vector<std::string>& messages) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(presenter.Texts(), messages);
    EXPECT_EQ(RowsSent(), upToTheSpoiled);
    EXPECT_EQ(held, heldUpToTheSpoiled);
    EXPECT_FALSE(gps->LastUpload().complete);
  };
  switch (answer) {
    case RowAnswer::CutShort:
    case RowAnswer::ByteLost:
    case RowAnswer::ByteAdded:
    case RowAnswer::NamingAnotherPacket:
      expectEnded({kRouteInvalidAck});
      break;
    case RowAnswer::WrongChecksum:
      expectEnded({kChecksumMessage, kRouteInvalidAck});
      break;
    case RowAnswer::Dropped:
      expectEnded(notCommunicating);
      break;
    case RowAnswer::LateWithinTheQuietTime:
    case RowAnswer::LateAfterTheQuietTime: {
      // Taken when it comes within the row's wait, else the upload ends;
      // which one, a busy machine may shift by the margin of the timing. A
      // slow receiver's quiet time leaves the Ack within half a second to
      // spare.
      const bool within = answer == RowAnswer::LateWithinTheQuietTime;
      if (within && line == Line::PacedSlowReceiver) {
        expectWhole();
      } else if (result == 2) {
        expectWhole();
      } else {
        expectEnded(notCommunicating);
      }
      break;
    }
    case RowAnswer::Refused: {
      expectWhole();
      std::vector<std::string> sentTwice = rows;
      sentTwice.insert(sentTwice.begin() + static_cast<std::ptrdiff_t>(spoiled), rows[spoiled]);
      EXPECT_EQ(RowsSent(), sentTwice);
      break;
    }
  }
  EXPECT_FALSE(Window1().Serial1.IsOpen());
}

std::string routeRowName(const ::testing::TestParamInfo<RouteRowAnswerTest::ParamType>& info) {
  const auto& [answer, row, line] = info.param;
  return std::string(kRowAnswerNames[static_cast<int>(answer)]) + kSpoiledRowNames[row] +
         kLineNames[static_cast<int>(line)];
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RouteRowAnswerTest,
    ::testing::Combine(::testing::Values(RowAnswer::CutShort, RowAnswer::ByteLost, RowAnswer::ByteAdded,
                                         RowAnswer::WrongChecksum, RowAnswer::Dropped,
                                         RowAnswer::NamingAnotherPacket, RowAnswer::LateWithinTheQuietTime,
                                         RowAnswer::LateAfterTheQuietTime, RowAnswer::Refused),
                       ::testing::Values(0, 1, 2),
                       ::testing::Values(Line::Unpaced, Line::Paced, Line::PacedSlowReceiver)),
    routeRowName);

// A damaged frame, then position packets for half a minute in front of a
// waypoint's Ack, on a paced line: each attempt ends at its deadline, and the
// upload within the reply waits and quiet times of its two attempts and the
// drain between them, counting only what the receiver holds.
TEST_F(TransferTest, AStreamAfterADamagedFrameEndsAWaypointsWaitAtItsDeadline) {
  std::string stream = sim::EncodeFrame(6, std::string("\x23\x00", 2), 0x5A);
  const std::string position = sim::EncodeFrame(51, std::string(64, '\0'));
  while (stream.size() < 30 * 960) stream += position;
  const std::vector<std::string> records = sim::MakeWaypoints(3, "D108");
  sim::ReceiverConfig cfg;
  cfg.protocols = sim::StandardProtocols("D108");
  cfg.pace_9600 = true;
  cfg.faults = {{Step::RecordAck, FaultKind::Garbage, 1, 1, -1, -1, stream}};
  StartConfigured(cfg);
  SetReplyWaitBase(kPacedReplyWaitBase);
  LoadDocument({"D108"}, records);
  const int32_t start = Ticks();
  EXPECT_EQ(Send_Waypoints(), 1);
  EXPECT_LT(Ticks() - start, 4 * Reply_Wait() + 5 * 60);  // the stream alone lasts 30 s
  EXPECT_EQ(presenter.Texts(), (std::vector<std::string>{kChecksumMessage, kInvalidData}));
  const std::vector<std::string> held = heldWaypoints(gps->LastUpload());
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held[0], records[0]);
}

// A damaged frame, and the record's sound Ack a moment later, while the
// checksum message is still on the screen and the line is not read, until
// long after the record's deadline: the Ack that came in time is read once
// the message is closed, and the record is not sent again.
TEST_F(TransferTest, AnAckThatCameWhileTheChecksumMessageWasOpenIsTheAnswer) {
  const std::vector<RouteItem> routes = sim::MakeRoutes(1, 2, "D108", "D202", "A201");
  std::vector<std::string> waypoints;
  for (const RouteItem& item : routes)
    if (item.kind == RouteItem::Kind::Waypoint) waypoints.push_back(item.record);
  for (Sending sending : {Sending::Waypoints, Sending::Routes}) {
    const bool route = sending == Sending::Routes;
    SCOPED_TRACE(route ? "a route waypoint" : "a waypoint");
    const int id = route ? kRouteWaypointPacket : kWaypointPacket;
    const std::string damaged = sim::EncodeFrame(6, std::string{static_cast<char>(id), '\0'}, 0x5A);
    StartReceiver({"D108"}, {}, {}, {{Step::RecordAck, FaultKind::Garbage, 1, 1, -1, 50, damaged, id}});
    presenter.HoldMs = 3 * ((ReplyWaitBase() + PreferenceWaitTime) * 1000 / 60);
    LoadDocument({"D108"}, waypoints, route ? routes : std::vector<RouteItem>{});
    EXPECT_EQ(route ? Send_Routes() : Send_Waypoints(), route ? 1 : 2);
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kChecksumMessage});
    const std::vector<sim::Frame> frames = gps->ReceivedFrames();
    const std::string& spoiled = route ? routes[1].record : waypoints[1];
    EXPECT_EQ(
        std::count_if(frames.begin(), frames.end(), [&](const sim::Frame& f) { return f.data == spoiled; }),
        1);
    EXPECT_TRUE(gps->LastUpload().complete);
  }
}

}  // namespace
}  // namespace vesk
