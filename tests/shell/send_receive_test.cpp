// Receive and Send through the main window's real controls, against the
// simulated receiver on a pseudo-terminal; the status line, Escape, and
// Save As followed by an open of that file.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "documents/document_file.h"
#include "documents/positions.h"
#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "platform/label_color.h"
#include "records/default_records.h"
#include "records/module_state.h"
#include "shell/file_export.h"
#include "shell_fixture.h"
#include "sim/simulated_receiver.h"
#include "support/plugged_receiver.h"
#include "support/record_fixture.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

using sim::FaultKind;
using sim::RouteItem;
using sim::Step;

// Each test starts from an empty document with its files in a temporary folder, metric units and
// degrees, and the main window shown and opened.
class SendReceiveTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    test::UseTestReplyWaits();
    test::StartEmptyDocument();
    PreferenceDocumentFolder = folder.path().toStdString();
    PreferenceUnits = "Metric";
    PreferencePositionFormat = "Degrees";
    Window1Class& w = Window1();
    w.show();
    // With no waypoints, Send (Canvas1) is unavailable after Event_Open.
    w.Event_Open();
  }

  // The receiver stops before the packet layer and the test serial ports are reset.
  void TearDown() override {
    gps.Stop();
    ResetPacketLayer();
    ShellTest::TearDown();
  }

  // A D108/D202/A201 receiver holding these records, on the chosen port.
  void StartReceiver(std::vector<std::string> waypoints, std::vector<RouteItem> routes,
                     std::vector<sim::Fault> faults = {}) {
    sim::ReceiverConfig cfg;
    cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
    cfg.waypoints = std::move(waypoints);
    cfg.routes = std::move(routes);
    cfg.faults = std::move(faults);
    gps.Plug(std::move(cfg));
  }

  static void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
  std::string Status() const { return Window1().Label5->text().toStdString(); }
  // How often the receiver was asked for its routes (command 4 of A010).
  int RouteRequests() const {
    int n = 0;
    // A frame counts when its id is 10 and its first data byte is 4; the bool adds 0 or 1.
    for (const sim::Frame& f : gps->ReceivedFrames()) n += f.id == 10 && !f.data.empty() && f.data[0] == 4;
    return n;
  }

  QTemporaryDir folder;
  test::ScriptedPresenter presenter;
  test::PluggedReceiver gps;
  // The tests below take items 4 to 7 as the second route and item 0 as the first route's header.
  const std::vector<std::string> waypoints = sim::MakeWaypoints(3, "D108");
  const std::vector<RouteItem> routes = sim::MakeRoutes(3, 2, "D108", "D202", "A201");
};

// Canvas2 is Receive: it fills both menus, chooses their first entries, leaves the document
// Untitled and marked changed, and shows Send with its normal face.
TEST_F(SendReceiveTest, ReceiveFillsTheMenusAndSaveAsThenOpenGivesTheSameDocument) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().front();
  EXPECT_EQ(w.PopupMenu2->count(), 3);
  EXPECT_EQ(w.PopupMenu2->currentIndex(), 0);
  EXPECT_EQ(w.PopupMenu3->count(), 3);
  EXPECT_EQ(w.PopupMenu3->currentIndex(), 0);
  EXPECT_EQ(Status(), "3 waypoints and 3 routes");
  EXPECT_EQ(StatusText, Status());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Untitled"));
  EXPECT_TRUE(w.Canvas1->isEnabled());
  EXPECT_EQ(w.Canvas1->Backdrop(), Buttongreenup());
  EXPECT_EQ(w.Canvas2->Backdrop(), Buttonblueup());
  EXPECT_EQ(WaypointArray, waypoints);
  ASSERT_TRUE(ChangeFlag);

  w.Event_EnableMenuItems();
  EXPECT_TRUE(FindMenuItem("FileSaveAs")->isEnabled());
  // The presenter supplies the Save As path; the saved file gets the ".Vesk" extension, and saving
  // clears the change flag, which in turn disables Save As.
  presenter.Paths.push_back(PreferenceDocumentFolder + "/Trip");
  EXPECT_TRUE(MenuBar1().Choose(*FindMenuItem("FileSaveAs")));
  EXPECT_FALSE(ChangeFlag);
  w.Event_EnableMenuItems();
  EXPECT_FALSE(FindMenuItem("FileSaveAs")->isEnabled());

  StringArray savedWaypoints = WaypointArray;
  std::vector<RouteRow> savedRows = RouteArray.Rows;
  std::string types = WaypointArrayRecordType + RouteArrayRecordType + RouteArrayTransferProtocol;
  // The test expects false from a successful open; records, row layout, record types, counts and
  // status must match what was saved.
  ASSERT_FALSE(Open_File(PreferenceDocumentFolder + "/Trip.Vesk"));
  EXPECT_EQ(WaypointArray, savedWaypoints);
  EXPECT_EQ(RouteArray.Rows, savedRows);
  EXPECT_EQ(WaypointArrayRecordType + RouteArrayRecordType + RouteArrayTransferProtocol, types);
  EXPECT_EQ(WaypointCount, 3);
  EXPECT_EQ(RouteCount, 3);
  EXPECT_EQ(Status(), "3 waypoints and 3 routes");
  EXPECT_TRUE(presenter.Messages.empty());
}

// A second Receive over unsaved changes asks first; Cancel sends no frame and keeps the document
// and its change flag.
TEST_F(SendReceiveTest, ReceiveWithUnsavedChangesAndCancelTouchesNothing) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  ASSERT_TRUE(ChangeFlag);
  // The last Ack goes out without a wait: let the receiver take it first.
  gps->WaitQuiet(50, 2000);
  // Frame count before the cancelled Receive, to prove nothing more was sent.
  size_t frames = gps->ReceivedFrames().size();
  presenter.Answers = {DialogAnswer::Cancel};
  Click(w.Canvas2);
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Messages[0].Message, "Do you want to save the changes that were made to this document?");
  EXPECT_EQ(gps->ReceivedFrames().size(), frames);
  EXPECT_EQ(w.PopupMenu2->count(), 3);
  EXPECT_EQ(WaypointCount, 3);
  EXPECT_TRUE(ChangeFlag);
}

// A fault in the waypoint download's Transfer Complete reports one message, leaves a new empty
// Untitled document unchanged, and never asks for routes.
TEST_F(SendReceiveTest, AFailedWaypointDownloadLeavesTheNewEmptyDocumentAndAsksNoRoutes) {
  StartReceiver(waypoints, routes, {{Step::XferComplete, FaultKind::AckOtherId, -1, 1, 99}});
  Window1Class& w = Window1();
  w.Label5->setText(QStringLiteral("before"));
  ASSERT_FALSE(w.Canvas1->isEnabled());
  Click(w.Canvas2);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"An invalid Transfer Complete packet was received from GPS."});
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Untitled"));
  EXPECT_EQ(w.PopupMenu2->count() + w.PopupMenu3->count(), 0);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(RouteRequests(), 0);
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_FALSE(ChangeFlag);
  // The line is blank after the failure; a click on it brings back the standing text, here the
  // zero counts.
  QTest::mouseClick(w.Label5, Qt::LeftButton);
  EXPECT_EQ(Status(), "0 waypoints and 0 routes");
}

TEST_F(SendReceiveTest, SendOneWaypointOneRouteAndAll) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  ASSERT_EQ(w.PopupMenu3->count(), 3);

  // One waypoint: the second, chosen by key.
  Click(w.RadioButton1);
  EXPECT_TRUE(w.RadioButton1->isChecked());
  w.PopupMenu2->setFocus();
  QTest::keyClick(w.PopupMenu2, Qt::Key_Down);
  ASSERT_EQ(w.PopupMenu2->currentIndex(), 1);
  EXPECT_EQ(StatusText, "Position: " + Get_Position(waypoints[1], false)) << "the choice by key runs the handler";
  EXPECT_EQ(Status(), StatusText);
  std::string position = StatusText;
  Click(w.Canvas1);
  EXPECT_TRUE(presenter.Messages.empty());
  // Only the chosen waypoint goes up over link L001.
  EXPECT_EQ(gps->LastUpload().Waypoints(sim::Link::L001), std::vector<std::string>{waypoints[1]});
  EXPECT_EQ(Status(), w.PopupMenu2->itemText(1).toStdString() + " waypoint was sent to the GPS");
  EXPECT_EQ(StatusText, position);

  // A click on the status line, or Escape, puts the standing text back.
  QTest::mouseClick(w.Label5, Qt::LeftButton);
  EXPECT_EQ(Status(), position);
  w.Label5->setText(QStringLiteral("passing"));
  // A key other than Escape leaves the passing text in place.
  QTest::keyClick(&w, Qt::Key_A);
  EXPECT_EQ(Status(), "passing");
  w.PopupMenu2->setFocus();
  QTest::keyClick(w.PopupMenu2, Qt::Key_Escape);
  EXPECT_EQ(Status(), position);

  // One route: the middle one, its header and its own rows only.
  Click(w.RadioButton2);
  w.PopupMenu3->setFocus();
  QTest::keyClick(w.PopupMenu3, Qt::Key_Down);
  ASSERT_EQ(w.PopupMenu3->currentIndex(), 1);
  EXPECT_EQ(StatusText.rfind("Total distance: ", 0), 0u);
  Click(w.Canvas1);
  EXPECT_TRUE(presenter.Messages.empty());
  // The second route: items 4 to 7, its header and its own rows.
  std::vector<RouteItem> middle(routes.begin() + 4, routes.begin() + 8);
  EXPECT_EQ(gps->LastUpload().RouteItems(sim::Link::L001), middle);
  EXPECT_EQ(Status(), w.PopupMenu3->itemText(1).toStdString() + " route was sent to the GPS");
  // The send leaves WorkArray2 empty.
  EXPECT_TRUE(WorkArray2.Empty());

  // All: every waypoint, then every route.
  size_t uploads = gps->Uploads().size();
  Click(w.RadioButton3);
  EXPECT_EQ(Status(), "3 waypoints and 3 routes");
  Click(w.Canvas1);
  EXPECT_TRUE(presenter.Messages.empty());
  std::vector<sim::Upload> all = gps->Uploads();
  ASSERT_EQ(all.size(), uploads + 2);
  EXPECT_EQ(all[uploads].Waypoints(sim::Link::L001), waypoints);
  EXPECT_EQ(all[uploads + 1].RouteItems(sim::Link::L001), routes);
  EXPECT_EQ(Status(), "3 waypoints and 3 routes were sent to the GPS");
}

// A Nak on the third waypoint (WP0003) stops the send of everything: no route upload, and the
// counts show what went through.
TEST_F(SendReceiveTest, AWaypointTheReceiverRejectsStopsTheSend) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  size_t uploads = gps->Uploads().size();
  gps->AddFault({Step::RecordAck, FaultKind::Nak, 2, 0});
  Click(w.Canvas1);  // all: the third waypoint is rejected
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS has rejected waypoint WP0003."});
  EXPECT_EQ(gps->Uploads().size(), uploads + 1) << "no route upload follows";
  EXPECT_EQ(Status(), "2 waypoints and 0 routes were sent to the GPS");

  // A single waypoint refused leaves the status line as it was.
  gps->AddFault({Step::RecordAck, FaultKind::Nak, 0, 0});
  Click(w.RadioButton1);
  w.Label5->setText(QStringLiteral("earlier"));
  Click(w.Canvas1);
  EXPECT_EQ(Status(), "earlier");
}

// A route whose header the receiver took and whose first waypoint it
// refused: told, and the status line never says that the route was sent,
// neither for the route alone nor for everything.
TEST_F(SendReceiveTest, ARouteTheReceiverTookInPartIsNotSaidToBeSent) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  ASSERT_EQ(w.PopupMenu3->count(), 3);
  // The fault applies to packets with this id, the route's waypoint records; the route upload then
  // holds only its header item.
  constexpr int kRouteWaypointPacket = 30;
  gps->AddFault({Step::RecordAck, FaultKind::Nak, 1, 0, -1, -1, {}, kRouteWaypointPacket});

  Click(w.RadioButton2);
  ASSERT_EQ(w.PopupMenu3->currentText(), QStringLiteral("ROUTE 1"));
  const std::string distance = Status();
  Click(w.Canvas1);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS has rejected route ROUTE 1."});
  EXPECT_EQ(Status(), distance);
  EXPECT_EQ(gps->LastUpload().RouteItems(sim::Link::L001),
            std::vector<RouteItem>(routes.begin(), routes.begin() + 1));

  presenter.Messages.clear();
  // With everything chosen, the waypoints are counted as sent but the refused route is not.
  Click(w.RadioButton3);
  Click(w.Canvas1);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"The GPS has rejected route ROUTE 1."});
  EXPECT_EQ(Status(), "3 waypoints and 0 routes were sent to the GPS");
}

// One waypoint and no routes: with Route chosen, Send is disabled and its label greyed, and the
// line is blank while StatusText keeps the counts.
TEST_F(SendReceiveTest, NothingToSendIsToldAndAnEmptyKindMakesSendUnavailable) {
  StartReceiver({waypoints[0]}, {});
  Window1Class& w = Window1();
  Click(w.Canvas2);
  EXPECT_EQ(Status(), "1 waypoint and 0 routes");
  Click(w.RadioButton2);  // no routes
  EXPECT_FALSE(w.Canvas1->isEnabled());
  EXPECT_EQ(TextColor(*w.Label2), DisabledTextColor());
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(StatusText, "1 waypoint and 0 routes");
  w.Event_Activate();  // judged by the chosen kind, as everywhere
  EXPECT_FALSE(w.Canvas1->isEnabled());
  // Calling the handler directly, as a disabled button cannot be clicked, tells the user why
  // nothing is sent.
  w.Canvas1_MouseUp(0, 0);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"There are no routes to send."});

  presenter.Messages.clear();
  WaypointArray.clear();
  WaypointCount = 0;
  w.PopupMenu2->clear();
  // With no waypoints either, Waypoint and All each give their own message, and no upload is made.
  for (QRadioButton* kind : {w.RadioButton1, w.RadioButton3}) {
    kind->setChecked(true);
    w.Canvas1_MouseUp(0, 0);
  }
  EXPECT_EQ(presenter.Texts(), (std::vector<std::string>{"There are no waypoints to send.",
                                                         "There are no waypoints or routes to send."}));
  EXPECT_EQ(gps->Uploads().size(), 0u);
}

// Send and Export follow what the document holds for the chosen kind at
// every change of the document; All sends a document of routes alone.
TEST_F(SendReceiveTest, SendFollowsTheDocumentAndAllSendsRoutesAlone) {
  StartReceiver(waypoints, routes);
  Window1Class& w = Window1();
  Click(w.Canvas2);
  ASSERT_TRUE(w.Canvas1->isEnabled());

  // Waypoint chosen, then a document of routes alone arrives.
  Click(w.RadioButton1);
  // The receiver now holds routes alone; Alternate answers "Don't Save" to the question the second
  // Receive asks.
  gps->SetWaypoints({});
  presenter.Answers = {DialogAnswer::Alternate};  // Don't Save
  Click(w.Canvas2);
  ASSERT_EQ(presenter.Texts(), std::vector<std::string>{"Do you want to save the changes that were made to this document?"});
  presenter.Messages.clear();
  EXPECT_EQ(w.PopupMenu2->count(), 0);
  EXPECT_EQ(w.PopupMenu3->count(), 3);
  EXPECT_FALSE(w.Canvas1->isEnabled()) << "no waypoint to send";
  EXPECT_FALSE(Window1_FileExport_Enabled());

  // All: the counts again, Send and Export available, also after Route.
  Click(w.RadioButton3);
  EXPECT_TRUE(w.Canvas1->isEnabled());
  EXPECT_TRUE(Window1_FileExport_Enabled());
  EXPECT_EQ(Status(), "0 waypoints and 3 routes");
  Click(w.RadioButton2);
  Click(w.RadioButton3);
  EXPECT_EQ(Status(), "0 waypoints and 3 routes");
  w.Event_Deactivate();
  w.Event_Activate();
  EXPECT_TRUE(w.Canvas1->isEnabled()) << "coming back to the window";

  // Send: the routes alone, without a waypoint upload.
  const size_t uploads = gps->Uploads().size();
  Click(w.Canvas1);
  EXPECT_TRUE(presenter.Messages.empty());
  std::vector<sim::Upload> sent = gps->Uploads();
  ASSERT_EQ(sent.size(), uploads + 1);
  EXPECT_EQ(sent.back().RouteItems(sim::Link::L001), routes);
  EXPECT_EQ(Status(), "0 waypoints and 3 routes were sent to the GPS");

  // A receive that fails leaves the new empty document: nothing to send.
  const int32_t port = PreferencePort;
  // With no port chosen, Receive fails at once, after the new empty document has replaced the old
  // one; the port is restored for TearDown.
  PreferencePort = -1;
  presenter.Answers = {DialogAnswer::Alternate};  // Don't Save
  Click(w.Canvas2);
  PreferencePort = port;
  EXPECT_EQ(w.PopupMenu3->count(), 0);
  EXPECT_FALSE(w.Canvas1->isEnabled());
}

}  // namespace
}  // namespace vesk
