// The program as a user meets it: two starts on one temporary home, through
// the real start order, the real windows and menus, and simulated receivers
// on pseudo-terminals. Each step checks what the user sees and what is on disk.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_defaults.h"
#include "documents/preference_file.h"
#include "documents/preference_state.h"
#include "platform/canvas.h"
#include "platform/keyboard.h"
#include "platform/label_color.h"
#include "platform/list_box.h"
#include "platform/resources.h"
#include "platform/serial.h"
#include "platform/ticks.h"
#include "records/module_state.h"
#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/debug_window.h"
#include "shell/menu_bar.h"
#include "shell/preferences_window.h"
#include "shell/shell_fixture.h"
#include "shell/start_order.h"
#include "shell/window1.h"
#include "sim/simulated_receiver.h"
#include "support/plugged_receiver.h"
#include "support/preference_folder.h"
#include "support/program_state.h"
#include "support/queued_input.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using sim::RouteItem;
using Strings = std::vector<std::string>;

// What the first receiver holds (D108 waypoints, D202/A201 routes): a
// waypoint with a known position text, and a route of one known leg.
struct Place {
  const char* name;
  double lat, lon;
};
constexpr Place kSea{"SEA", 47.60621, -122.33207};
constexpr Place kZero{"ZERO", 0, 0};
constexpr Place kOne{"ONE", 0, 1};

std::string Waypoint(const std::string& type, const Place& p) {
  return sim::MakeWaypoint(type, p.name, p.lat, p.lon);
}

std::vector<RouteItem> Route(const std::string& name, const Place& from, const Place& to) {
  using K = RouteItem::Kind;
  return {{K::Header, sim::MakeRouteHeader("D202", 0, name)},
          {K::Waypoint, Waypoint("D108", from)},
          {K::Link, sim::MakeRouteLink()},
          {K::Waypoint, Waypoint("D108", to)}};
}

sim::ReceiverConfig FirstReceiver() {
  sim::ReceiverConfig cfg;
  cfg.description = "Trail 108";
  cfg.protocols = sim::StandardProtocols("D108", "D202", "A201");
  cfg.waypoints = {Waypoint("D108", kSea), Waypoint("D108", kZero), Waypoint("D108", kOne)};
  cfg.routes = Route("EQUATOR", kZero, kOne);
  for (const RouteItem& item : Route("CITY", kSea, kZero)) cfg.routes.push_back(item);
  return cfg;
}

// Older record types, without route links.
sim::ReceiverConfig SecondReceiver() {
  sim::ReceiverConfig cfg;
  cfg.description = "Trail 103";
  cfg.protocols = sim::StandardProtocols("D103", "D201", "A200");
  return cfg;
}

// The key/value pairs of a property list file; an array's strings joined by "|".
std::map<std::string, std::string> Plist(const std::string& path) {
  QFile file(QString::fromStdString(path));
  QDomDocument doc;
  if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) return {};
  std::map<std::string, std::string> values;
  QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("dict")).firstChildElement();
  while (!e.isNull()) {
    std::string key = e.text().toStdString();
    e = e.nextSiblingElement();
    QString value = e.tagName() == QLatin1String("array") ? QString() : e.text();
    if (e.tagName() == QLatin1String("true") || e.tagName() == QLatin1String("false")) value = e.tagName();
    for (QDomElement s = e.firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
      value += (value.isEmpty() ? QString() : QStringLiteral("|")) + s.text();
    values[key] = value.toStdString();
    e = e.nextSiblingElement();
  }
  return values;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs an action once, when the watched control is first shown.
struct OnShow : QObject {
  OnShow(QWidget* control, std::function<void()> action) : Action(std::move(action)) {
    control->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && !Done) {
      Done = true;
      Action();
    }
    return false;
  }
  std::function<void()> Action;
  bool Done = false;
};

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    fs::create_directories(Home());
    SetResourcesFolderForTesting(pictures.Path());
    // The program reads its own wait time from its preference file.
    SetReplyWaitBase(test::kTestReplyWaitBase);
  }

  void TearDown() override {
    SetKeyboardModifiersSource({});
    SetDebugReportClockForTesting({});
    gps.Stop();
    ResetPacketLayer();
    SetResourcesFolderForTesting(std::nullopt);
  }

  std::string Home() const { return home.Root() + "/home/"; }
  std::string PreferenceFile() const { return home.File(kPreferenceFileName); }

  // The receiver on the second of two ports; the first leads nowhere.
  void Plug(sim::ReceiverConfig cfg) {
    gps.Start(std::move(cfg));
    ClearTestSerialPorts();
    HideSystemSerialPorts(true);
    AddTestSerialPort("Bluetooth", home.Root() + "/no-such-port");
    AddTestSerialPort("USB Serial", gps->SlavePath());
  }

  // One run of the program from its start order to its end, with the walk
  // as what the user does once the window is up. The windows that a real
  // run's end would take along go with it.
  void Start(const std::function<void()>& walk, const Strings& documents = {}) {
    // _Run queues its start-up handler behind this, so the walk goes behind that.
    QMetaObject::invokeMethod(
        qApp,
        [walk] {
          QMetaObject::invokeMethod(
              qApp,
              [walk] {
                walk();
                if (Window1Exists() && Window1().isVisible()) {
                  ADD_FAILURE() << "the walk ended with the program still running";
                  QCoreApplication::exit(99);
                }
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    _InitFileTypes();
    EXPECT_EQ(_Run(documents), 0);
    DestroyPreferencesWindow();
    DestroyAboutWindow();
    DestroyDebugWindow();
    // A new process knows nothing of the last one but the files.
    Set_Preference_Defaults();
    RecentFileArray.clear();
    ChangeFlag = false;
  }

  // A menu command as the user chooses it: the menus are enabled first.
  static void Choose(const char* name) {
    MenuBar1().RunMenuEnabling();
    MenuItem* item = FindMenuItem(name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isEnabled()) << name;
    item->trigger();
  }
  static bool Enabled(const char* name) {
    MenuBar1().RunMenuEnabling();
    return FindMenuItem(name)->isEnabled();
  }
  static Strings RecentEntries() {
    Strings texts;
    MenuItem& recent = FileOpenRecent();
    for (int32_t i = 0; i < recent.Count(); ++i) texts.push_back(recent.Child(i)->Text());
    return texts;
  }

  static void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
  // Moves a popup menu to a row by key, as a user would.
  static void Pick(QComboBox* menu, int row) {
    menu->setFocus();
    while (menu->currentIndex() < row) QTest::keyClick(menu, Qt::Key_Down);
    while (menu->currentIndex() > row) QTest::keyClick(menu, Qt::Key_Up);
  }
  // The window's content rectangle as the preference file holds it.
  static std::string WindowPlace() {
    const Window1Class& w = Window1();
    char place[17];
    std::snprintf(place, sizeof place, "%04d%04d%04d%04d", w.Left(), w.Top(), w.Width(), w.Height());
    return place;
  }
  static Strings MenuTitles() {
    Strings titles;
    for (const QAction* menu : MenuBar1().actions())
      titles.push_back(menu->text().remove(QLatin1Char('&')).toStdString());
    return titles;
  }
  static std::string Status() { return Window1().Label5->text().toStdString(); }
  static std::string Title() { return Window1().windowTitle().toStdString(); }
  static Strings Rows(const QComboBox* menu) {
    Strings rows;
    for (int i = 0; i < menu->count(); ++i) rows.push_back(menu->itemText(i).toStdString());
    return rows;
  }
  // A download from the receiver on the second port, saved under name.
  void ReceiveAndSaveAs(const std::string& name) {
    Pick(Window1().PopupMenu1, 1);
    Click(Window1().Canvas2);
    presenter.Paths.push_back(Home() + name);
    Choose("FileSaveAs");
  }
  // The messages shown since the last look, and none kept for the next.
  Strings Shown() {
    Strings texts = presenter.Texts();
    presenter.Messages.clear();
    return texts;
  }

  test::PreferenceFolder home;
  test::PictureFolder pictures;
  test::ScriptedPresenter presenter;
  test::PluggedReceiver gps;
};

TEST_F(WalkTest, FirstAndSecondStart) {
  Plug(FirstReceiver());
  std::string window;  // where the user leaves the window

  Start([&] {
    Window1Class& w = Window1();
    // First start: the defaults are in force and on disk.
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(MenuTitles(), (Strings{"File", "Edit", "GPS", "Help"}));
    auto prefs = Plist(PreferenceFile());
    EXPECT_EQ(prefs["DocumentFolder"], Home());
    EXPECT_EQ(prefs["Port"], "0");
    EXPECT_EQ(prefs["PositionFormat"], "Minutes");
    EXPECT_EQ(prefs["Units"], "Metric");
    EXPECT_EQ(prefs["PlusMinus"], "false");
    EXPECT_EQ(prefs["WaitTime"], "30");
    EXPECT_EQ(prefs["RecentFiles"], "");
    EXPECT_EQ(Rows(w.PopupMenu1), (Strings{"Bluetooth", "USB Serial"}));
    EXPECT_EQ(w.PopupMenu1->currentIndex(), 0);
    EXPECT_FALSE(w.Canvas1->isEnabled());
    EXPECT_FALSE(Enabled("FileSaveAs"));
    EXPECT_FALSE(Enabled("FileExport"));
    EXPECT_FALSE(Enabled("FileOpenRecent"));

    // The port, then Receive; a second click on Receive while the download
    // runs is dropped: no second download, no save question afterwards.
    Pick(w.PopupMenu1, 1);
    EXPECT_EQ(PreferencePort, 1);
    OnShow secondClick(w.ProgressBar1, [&] { test::QueueClick(*w.Canvas2); });
    Click(w.Canvas2);
    EXPECT_TRUE(secondClick.Done);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The last Ack goes out without a wait: let the receiver take it first.
    gps->WaitQuiet(50, 2000);
    EXPECT_EQ(gps->CompletedTransfers(), 2) << "waypoints and routes, once";
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Title(), "Untitled");
    EXPECT_EQ(Rows(w.PopupMenu2), (Strings{"SEA", "ZERO", "ONE"}));
    EXPECT_EQ(Rows(w.PopupMenu3), (Strings{"EQUATOR", "CITY"}));
    EXPECT_EQ(Status(), "3 waypoints and 2 routes");
    EXPECT_TRUE(w.Canvas1->isEnabled());
    EXPECT_TRUE(Enabled("FileSaveAs"));
    // Quitting now asks first; Cancel keeps the program and the document.
    presenter.Answers = {DialogAnswer::Cancel};
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{"Do you want to save the changes that were made to this document?"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PopupMenu2->count(), 3);

    // A waypoint's position and a route's distance in each notation and unit.
    Click(w.RadioButton1);
    Pick(w.PopupMenu2, 0);
    EXPECT_EQ(Status(), "Position: 47\u00b036.373' N 122\u00b019.924' W");
    Choose("FilePreferences");
    PreferencesWindowClass& p = PreferencesWindow();
    ASSERT_TRUE(p.isVisible());
    const std::pair<int, const char*> positions[] = {
        {0, "Position: 47.60621\u00b0 N 122.33207\u00b0 W"},
        {2, "Position: 47\u00b036'22.4\" N 122\u00b019'55.5\" W"},
        {1, "Position: 47\u00b036.373' N 122\u00b019.924' W"},
    };
    for (const auto& [row, text] : positions) {
      Pick(p.PopupMenu1, row);
      EXPECT_EQ(Status(), text);
    }
    Click(p.CheckBox1);
    EXPECT_EQ(Status(), "Position: +47\u00b036.373' -122\u00b019.924'");
    Click(p.CheckBox1);
    Click(w.RadioButton2);
    Pick(w.PopupMenu3, 0);
    EXPECT_EQ(Status(), "Total distance: 111.32 km");
    const std::pair<int, const char*> distances[] = {
        {1, "Total distance: 60.11 nm"}, {2, "Total distance: 69.17 mi"}, {0, "Total distance: 111.32 km"}};
    for (const auto& [row, text] : distances) {
      Pick(p.PopupMenu2, row);
      EXPECT_EQ(Status(), text);
    }
    Pick(p.PopupMenu2, 2);  // statute miles stay
    p.close();
    EXPECT_EQ(Plist(PreferenceFile())["Units"], "Statute");

    // Save As, then Export all.
    presenter.Paths.push_back(Home() + "Trip");
    Choose("FileSaveAs");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Title(), "Trip");
    EXPECT_TRUE(fs::is_regular_file(Home() + "Trip.Vesk"));
    EXPECT_FALSE(Enabled("FileSaveAs"));
    EXPECT_EQ(RecentEntries(), (Strings{"Trip", "-", "Clear Menu"}));
    Click(w.RadioButton3);
    EXPECT_EQ(Status(), "3 waypoints and 2 routes");
    Choose("FileExport");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Status(), "2 routes exported to Routes.gpx");
    std::string waypointsGpx = FileText(Home() + "Waypoints.gpx");
    EXPECT_NE(waypointsGpx.find("<wpt lat=\"47.606210\" lon=\"-122.332070\">"), std::string::npos)
        << waypointsGpx;
    EXPECT_NE(FileText(Home() + "Routes.gpx").find("<name>EQUATOR</name>"), std::string::npos);

    // The window goes elsewhere; then Quit.
    const std::string first = WindowPlace();
    w.move(w.pos() + QPoint(60, 40));
    window = WindowPlace();
    EXPECT_NE(window, first);
    Choose("FileQuit");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Shown(), Strings{});
  });
  auto prefs = Plist(PreferenceFile());
  EXPECT_EQ(prefs["Port"], "1");
  EXPECT_EQ(prefs["Units"], "Statute");
  EXPECT_EQ(prefs["RecentFiles"], Home() + "Trip.Vesk");
  EXPECT_EQ(prefs["Window"], window);
  const std::string saved = FileText(Home() + "Trip.Vesk");

  // Second start, with a receiver of older record types on the same port.
  Plug(SecondReceiver());
  Start([&] {
    Window1Class& w = Window1();
    EXPECT_EQ(WindowPlace(), window);
    EXPECT_EQ(MenuTitles(), (Strings{"File", "Edit", "GPS", "Help"}));
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(w.PopupMenu1->currentIndex(), 1);
    EXPECT_EQ(RecentEntries(), (Strings{"Trip", "-", "Clear Menu"}));
    EXPECT_TRUE(Enabled("FileOpenRecent"));
    EXPECT_FALSE(w.Canvas1->isEnabled());

    // The opened document's waypoints make Send available at once.
    Choose("OpenRecentFileName");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_TRUE(w.Canvas1->isEnabled());
    EXPECT_EQ(TextColor(*w.Label2), QColor(0, 0, 0));
    EXPECT_EQ(Title(), "Trip");
    EXPECT_EQ(Rows(w.PopupMenu2), (Strings{"SEA", "ZERO", "ONE"}));
    EXPECT_EQ(Rows(w.PopupMenu3), (Strings{"EQUATOR", "CITY"}));
    EXPECT_TRUE(w.RadioButton3->isChecked());
    EXPECT_EQ(Status(), "3 waypoints and 2 routes");
    Click(w.RadioButton2);
    Pick(w.PopupMenu3, 0);
    EXPECT_EQ(Status(), "Total distance: 69.17 mi");

    // Send all: the receiver gets its own record types, without links.
    Click(w.RadioButton3);
    Click(w.Canvas1);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Status(), "3 waypoints and 2 routes were sent to the GPS");
    std::vector<sim::Upload> uploads = gps->Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    Strings names;
    for (const std::string& record : uploads[0].Waypoints(sim::Link::L001)) {
      names.push_back(sim::WaypointName("D103", record));
      ASSERT_EQ(record.size(), 60u) << "a D103 record";
    }
    EXPECT_EQ(names, (Strings{"SEA", "ZERO", "ONE"}));
    auto [lat, lon] = sim::WaypointPosition("D103", uploads[0].Waypoints(sim::Link::L001)[0]);
    EXPECT_NEAR(lat, kSea.lat, 1e-6);
    EXPECT_NEAR(lon, kSea.lon, 1e-6);
    Strings route;
    for (const RouteItem& item : uploads[1].RouteItems(sim::Link::L001))
      route.push_back(item.kind == RouteItem::Kind::Waypoint ? sim::WaypointName("D103", item.record)
                      : item.kind == RouteItem::Kind::Header ? "header"
                                                             : "link");
    EXPECT_EQ(route, (Strings{"header", "ZERO", "ONE", "header", "SEA", "ZERO"}));
    EXPECT_EQ(FileText(Home() + "Trip.Vesk"), saved) << "a send leaves the document as it was";

    // GPS > Information names the receiver.
    Choose("GPSSystemInformation");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Status(), "Trail 103");

    // About with each key: none, Control (the trace), Command (the report).
    Choose("FileAbout");
    ASSERT_TRUE(AboutWindowExists());
    EXPECT_TRUE(AboutWindow().isVisible());
    AboutWindow().close();
    SetKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    Choose("FileAbout");
    EXPECT_TRUE(TraceFlag);
    SetKeyboardModifiersSource({});
    Choose("GPSSystemInformation");
    SetKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    Choose("FileAbout");
    SetKeyboardModifiersSource({});
    ASSERT_TRUE(DebugWindowExists());
    DebugWindowClass& debug = DebugWindow();
    EXPECT_TRUE(debug.isVisible());
    EXPECT_EQ(debug.ListBox1->Cell(0, 0).toStdString(), "Vesk");
    SetDebugReportClockForTesting([] { return QDateTime(QDate(2026, 12, 12), QTime(23, 30, 5)); });
    Click(debug.PushButton2);
    EXPECT_EQ(Shown(), Strings{});
    std::string report = FileText(Home() + "Vesk Debug 20261212 233005");
    EXPECT_EQ(report.rfind("Debug Report\n", 0), 0u) << report;
    for (const char* line : {"Serial Ports ****", "USB Serial", "Serial port log ****", "Sent"})
      EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    Click(debug.PushButton1);
    EXPECT_FALSE(DebugWindowExists() && DebugWindow().isVisible());

    // Clear Menu, then Quit.
    Choose("OpenRecentClearMenu");
    EXPECT_EQ(RecentEntries(), (Strings{"-", "Clear Menu"}));
    EXPECT_FALSE(Enabled("FileOpenRecent"));
    EXPECT_EQ(Title(), "Trip");
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{});
  });
  prefs = Plist(PreferenceFile());
  EXPECT_EQ(prefs["RecentFiles"], "");
  EXPECT_EQ(prefs["Port"], "1");
  EXPECT_EQ(prefs["Window"], window);
  EXPECT_EQ(FileText(Home() + "Trip.Vesk"), saved);
}

// During a download, Ctrl+Q waits for its end and then quits as the menu
// item does (asking about the received document first); Enter after a
// receive started with the mouse starts no other.
TEST_F(WalkTest, QuitDuringADownloadWaitsForItsEndAndEnterStartsNoOther) {
  Plug(FirstReceiver());
  Start([&] {
    Window1Class& w = Window1();
    Pick(w.PopupMenu1, 1);
    OnShow quit(w.ProgressBar1, [&] { test::QueueKey(w, Qt::Key_Q, "\x11", Qt::ControlModifier); });
    Click(w.Canvas2);
    ASSERT_TRUE(quit.Done);
    gps->WaitQuiet(50, 2000);
    EXPECT_EQ(gps->CompletedTransfers(), 2) << "the download ran to its end";
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Rows(w.PopupMenu2), (Strings{"SEA", "ZERO", "ONE"}));

    presenter.Answers = {DialogAnswer::Cancel};
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), Strings{"Do you want to save the changes that were made to this document?"})
        << "the quit, once the download has ended";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PopupMenu2->count(), 3);

    // A second receive would ask about the changes first.
    test::QueueKey(w, Qt::Key_Return, "\r");
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(gps->CompletedTransfers(), 2);

    presenter.Answers = {DialogAnswer::Alternate};  // Don't Save
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{"Do you want to save the changes that were made to this document?"});
  });
}

// A receiver with routes and no waypoints gives a document of routes alone;
// it is saved and, at the next start, opened again with every route, and
// sent whole with all waypoints and routes chosen.
TEST_F(WalkTest, RoutesOnlyDocumentOpensWhole) {
  sim::ReceiverConfig routesOnly = FirstReceiver();
  routesOnly.waypoints.clear();
  Plug(routesOnly);
  Start([&] {
    Window1Class& w = Window1();
    Pick(w.PopupMenu1, 1);
    Click(w.Canvas2);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(w.PopupMenu2->count(), 0);
    EXPECT_EQ(Rows(w.PopupMenu3), (Strings{"EQUATOR", "CITY"}));
    presenter.Paths.push_back(Home() + "Routes");
    Choose("FileSaveAs");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Title(), "Routes");
    Choose("FileQuit");
  });

  Start([&] {
    Window1Class& w = Window1();
    Choose("OpenRecentFileName");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Title(), "Routes");
    EXPECT_EQ(w.PopupMenu2->count(), 0);
    EXPECT_EQ(Rows(w.PopupMenu3), (Strings{"EQUATOR", "CITY"}));
    EXPECT_EQ(w.PopupMenu3->currentIndex(), 0);
    EXPECT_EQ(Status(), "0 waypoints and 2 routes");
    EXPECT_TRUE(w.RadioButton3->isChecked());
    EXPECT_TRUE(w.Canvas1->isEnabled());
    EXPECT_TRUE(Enabled("FileExport"));

    Click(w.Canvas1);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Status(), "0 waypoints and 2 routes were sent to the GPS");
    gps->WaitQuiet(50, 2000);
    std::vector<sim::Upload> uploads = gps->Uploads();
    ASSERT_EQ(uploads.size(), 1u) << "the routes, and no waypoint upload";
    EXPECT_TRUE(uploads[0].complete);
    EXPECT_EQ(uploads[0].RouteItems(sim::Link::L001), routesOnly.routes);

    Click(w.RadioButton2);
    Pick(w.PopupMenu3, 0);
    EXPECT_EQ(Status(), "Total distance: 111.32 km");
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{});
  });
}

// A hand-edited preference file with one bad value: that setting alone goes
// back to its default; the recent documents, the units and the window's
// place are kept, and the file is written anew at the start.
TEST_F(WalkTest, APreferenceFileWithARefusedValueKeepsTheRest) {
  Plug(FirstReceiver());
  std::string window;
  Start([&] {
    Window1Class& w = Window1();
    ReceiveAndSaveAs("Trip");
    Choose("FilePreferences");
    Pick(PreferencesWindow().PopupMenu2, 2);  // statute miles
    PreferencesWindow().close();
    w.move(w.pos() + QPoint(60, 40));
    window = WindowPlace();
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{});
  });
  const std::string sound = FileText(PreferenceFile());
  const std::string port = "<integer>1</integer>";
  ASSERT_NE(sound.find(port), std::string::npos) << sound;

  for (const char* bad : {"123", "x"}) {
    SCOPED_TRACE(bad);
    std::string edited = sound;
    edited.replace(edited.find(port), port.size(), std::string("<integer>") + bad + "</integer>");
    std::ofstream(PreferenceFile(), std::ios::binary | std::ios::trunc) << edited;
    Start([&] {
      Window1Class& w = Window1();
      EXPECT_EQ(Shown(), Strings{});
      EXPECT_EQ(WindowPlace(), window);
      EXPECT_EQ(w.PopupMenu1->currentIndex(), 0) << "the port's default";
      EXPECT_EQ(RecentEntries(), (Strings{"Trip", "-", "Clear Menu"}));
      auto prefs = Plist(PreferenceFile());
      EXPECT_EQ(prefs["Port"], "0");
      EXPECT_EQ(prefs["Units"], "Statute");
      EXPECT_EQ(prefs["RecentFiles"], Home() + "Trip.Vesk");
      Choose("FilePreferences");
      EXPECT_EQ(PreferencesWindow().PopupMenu2->currentText().toStdString(), "U.S. miles");
      Choose("FileQuit");
      EXPECT_EQ(Shown(), Strings{});
    });
  }
}

// A document named in lower case: Save As keeps the name as typed, and the
// desktop hands it back on the command line and as an open request.
TEST_F(WalkTest, ADocumentNamedInLowerCaseIsSavedAndOpenedFromOutside) {
  Plug(FirstReceiver());
  Start([&] {
    ReceiveAndSaveAs("lower.vesk");
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Title(), "lower");
    Choose("FileQuit");
  });
  EXPECT_TRUE(fs::is_regular_file(Home() + "lower.vesk"));
  EXPECT_FALSE(fs::exists(Home() + "lower.vesk.Vesk"));
  fs::copy_file(Home() + "lower.vesk", Home() + "SHOUT.VESK");

  Start(
      [&] {
        Window1Class& w = Window1();
        EXPECT_EQ(Shown(), Strings{});
        EXPECT_EQ(Title(), "lower");
        EXPECT_EQ(Rows(w.PopupMenu2), (Strings{"SEA", "ZERO", "ONE"}));
        QFileOpenEvent request(QString::fromStdString(Home() + "SHOUT.VESK"));
        QCoreApplication::sendEvent(qApp, &request);
        EXPECT_EQ(Title(), "SHOUT");
        EXPECT_EQ(RecentEntries(), (Strings{"SHOUT", "lower", "-", "Clear Menu"}));
        Choose("FileQuit");
      },
      {Home() + "lower.vesk"});
}

// A fault on the line, the one message it gives, what the status line shows
// afterwards and, after a receive, how many waypoints and routes are listed.
// A fault that must end the transfer at once is given the program's own
// reply wait, and the message must come well before it has passed.
struct LineFault {
  const char* what;
  sim::Fault fault;
  const char* message;
  const char* status;
  int waypoints = 0, routes = 0;
  bool atOnce = false;
};

class FaultWalkTest : public WalkTest {
 protected:
  // A receiver with the fault on the line, and a press of the button.
  void Strike(const LineFault& c, sim::ReceiverConfig cfg, QWidget* button) {
    cfg.faults = {c.fault};
    Plug(std::move(cfg));
    if (c.atOnce) SetReplyWaitBase(300);
    const int32_t start = Ticks();
    Click(button);
    if (c.atOnce) {
      EXPECT_LT(Ticks() - start, Reply_Wait());  // a silent line: two whole reply waits
      SetReplyWaitBase(test::kTestReplyWaitBase);
    }
    EXPECT_EQ(Shown(), Strings{c.message});
    EXPECT_EQ(Status(), c.status);
  }
};

TEST_F(FaultWalkTest, ReceiveAndSend) {
  using sim::FaultKind;
  using sim::Step;
  constexpr int kWaypoints = 7, kRoutes = 4;  // A010 transfer commands
  constexpr int kWaypointPacket = 35, kRouteHeaderPacket = 29;

  Plug(FirstReceiver());
  Start([&] {
    Window1Class& w = Window1();
    Pick(w.PopupMenu1, 1);
    Click(w.Canvas2);
    presenter.Paths.push_back(Home() + "Trip");
    Choose("FileSaveAs");
    ASSERT_EQ(Shown(), Strings{});
    const std::string saved = FileText(Home() + "Trip.Vesk");
    auto reopen = [&] {
      presenter.Answers.push_back(DialogAnswer::Alternate);  // Don't Save, when asked
      Choose("OpenRecentFileName");
      presenter.Answers.clear();
      presenter.Messages.clear();
      ASSERT_EQ(Title(), "Trip");
      ASSERT_EQ(w.PopupMenu2->count(), 3);
    };

    // Receive: a failed waypoint download leaves the new empty document, a
    // failed route download keeps the waypoints.
    const LineFault receives[] = {
        {"a Nak",
         {Step::Record, FaultKind::Nak, 1, 0, -1, -1, {}, kWaypoints},
         "An invalid waypoint packet was received from GPS.",
         ""},
        // Told once; the record asked again arrives whole.
        {"a wrong checksum",
         {Step::Record, FaultKind::BadChecksum, 1, 1, -1, -1, {}, kWaypoints},
         "A check sum error occurred in data received from the GPS.",
         "3 waypoints and 2 routes",
         3,
         2},
        {"silence",
         {Step::CommandAck, FaultKind::Silence, -1, 0, -1, -1, {}, kRoutes},
         "The GPS is not communicating with your computer.",
         "3 waypoints and 0 routes",
         3},
        // The receiver unplugged mid-download.
        {"the line closed",
         {Step::Record, FaultKind::CloseLine, 1, 1, 3, -1, {}, kWaypoints},
         "The GPS is not communicating with your computer.",
         "",
         0,
         0,
         true},
    };
    for (const LineFault& c : receives) {
      SCOPED_TRACE(c.what);
      Strike(c, FirstReceiver(), w.Canvas2);
      EXPECT_EQ(Title(), "Untitled");
      EXPECT_EQ(w.PopupMenu2->count(), c.waypoints);
      EXPECT_EQ(w.PopupMenu3->count(), c.routes);
      EXPECT_EQ(FileText(Home() + "Trip.Vesk"), saved);
      reopen();
    }

    // Send all: what the receiver took before the fault is counted; the
    // document stays as it was.
    const LineFault sends[] = {
        {"a Nak",
         {Step::RecordAck, FaultKind::Nak, 1, 0, -1, -1, {}, kWaypointPacket},
         "The GPS has rejected waypoint ZERO.",
         "1 waypoint and 0 routes were sent to the GPS"},
        {"a wrong checksum",
         {Step::RecordAck, FaultKind::BadChecksum, 2, 1, -1, -1, {}, kWaypointPacket},
         "A check sum error occurred in data received from the GPS.",
         "3 waypoints and 2 routes were sent to the GPS"},
        // The second route's header goes unanswered.
        {"silence",
         {Step::RecordAck, FaultKind::Silence, 3, 0, -1, -1, {}, kRouteHeaderPacket},
         "The GPS is not communicating with your computer.",
         "3 waypoints and 1 route were sent to the GPS"},
        {"the line closed",
         {Step::RecordAck, FaultKind::CloseLine, 0, 1, -1, -1, {}, kWaypointPacket},
         "The GPS is not communicating with your computer.",
         "0 waypoints and 0 routes were sent to the GPS",
         0,
         0,
         true},
    };
    for (const LineFault& c : sends) {
      SCOPED_TRACE(c.what);
      Strike(c, SecondReceiver(), w.Canvas1);
      EXPECT_EQ(Title(), "Trip");
      EXPECT_EQ(Rows(w.PopupMenu2), (Strings{"SEA", "ZERO", "ONE"}));
      EXPECT_EQ(Rows(w.PopupMenu3), (Strings{"EQUATOR", "CITY"}));
      EXPECT_FALSE(ChangeFlag);
    }
    EXPECT_EQ(FileText(Home() + "Trip.Vesk"), saved);

    // Still answering: a healthy receiver takes everything, and the program quits.
    Plug(SecondReceiver());
    Click(w.Canvas1);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Status(), "3 waypoints and 2 routes were sent to the GPS");
    Choose("FileQuit");
    EXPECT_EQ(Shown(), Strings{});
  });
  EXPECT_EQ(Plist(PreferenceFile())["RecentFiles"], Home() + "Trip.Vesk");
}

}  // namespace
}  // namespace vesk
