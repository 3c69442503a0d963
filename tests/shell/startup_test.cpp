#include <QGuiApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "device/link_state.h"
#include "documents/preference_defaults.h"
#include "documents/preference_file.h"
#include "platform/screen_area.h"
#include "platform/system_check.h"
#include "records/module_state.h"
#include "shell/app.h"
#include "shell/file_types.h"
#include "shell/shell_state.h"
#include "shell/start_order.h"
#include "shell_fixture.h"
#include "support/preference_folder.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

class StartupTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    version = App().applicationVersion();
    M.reset();
    CR.clear();
    LF.clear();
    TraceFlag = true;
    StatusText = "12 waypoints";
    PreferenceLeft = PreferenceTop = PreferenceWidth = PreferenceHeight = 0;
  }
  void TearDown() override {
    App().setApplicationVersion(version);
    SetScreenAreaForTesting(std::nullopt);
    SetSystemVersionForTesting(std::nullopt);
    ShellTest::TearDown();
  }
  QRect Placed() {
    Window1Class& w = Window1();
    return QRect(w.Left(), w.Top(), w.Width(), w.Height());
  }
  // The window with its frame (the headless platform draws a thin one) lies
  // on the screen, its content keeps its size, and the preferences hold the
  // content's rectangle.
  void ExpectFrameOnScreen() {
    QRect frame = Window1().frameGeometry();
    EXPECT_TRUE(kScreen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
    EXPECT_EQ(Placed().size(), QSize(380, 312));
    EXPECT_EQ(QRect(PreferenceLeft, PreferenceTop, PreferenceWidth, PreferenceHeight), Placed());
  }
  static constexpr QRect kScreen{0, 0, 1280, 1000};
  QString version;
  test::PreferenceFolder folder;
  test::ScriptedPresenter presenter;
};

TEST_F(StartupTest, OpenSetsTheStartValues) {
  AddTestSerialPort("Garmin USB", "/dev/pts/90");
  App().Event_Open();
  EXPECT_EQ(VeskVersionMajor, VESK_VERSION_MAJOR);
  EXPECT_EQ(VeskVersionMinor, VESK_VERSION_MINOR);
  EXPECT_EQ(VeskVersionRevision, VESK_VERSION_REVISION);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Size(), 4u);
  EXPECT_EQ(CR, "\r");
  EXPECT_EQ(LF, "\n");
  EXPECT_FALSE(TraceFlag);
  EXPECT_EQ(StatusText, "");
  EXPECT_EQ(PortCount, SerialPortCount());
  ASSERT_NE(ProtocolTable, nullptr);
  EXPECT_EQ(ProtocolTable->Count(), 150u);
  ASSERT_NE(TemplateTable, nullptr);
  EXPECT_EQ(TemplateTable->Count(), 20u);
  int available = QGuiApplication::primaryScreen()->availableGeometry().width();
  EXPECT_EQ(PreferencesWindowLeft, (available - 380) / 2);
  EXPECT_EQ(PreferencesWindowTop, 90);
  EXPECT_FALSE(App().Quitting());
  EXPECT_TRUE(Window1().isVisible());
}

TEST_F(StartupTest, VersionBytesKeepTheLowEightBits) {
  App().setApplicationVersion(QStringLiteral("256.1.300"));
  App().Event_Open();
  EXPECT_EQ(VeskVersionMajor, 0);
  EXPECT_EQ(VeskVersionMinor, 1);
  EXPECT_EQ(VeskVersionRevision, 44);
}

TEST_F(StartupTest, TheMainWindowOpensWhereItWasLeft) {
  SetScreenAreaForTesting(ScreenArea{0, 0, 1280, 1000});
  // First start: no preference file, the default rectangle at the top left,
  // moved no farther than the frame needs.
  App().Event_Open();
  ExpectFrameOnScreen();
  QMargins frame = Window1().windowHandle()->frameMargins();
  EXPECT_LE(Placed().left(), frame.left());
  EXPECT_LE(Placed().top(), 22 + frame.top());
  EXPECT_TRUE(std::filesystem::exists(folder.File(kPreferenceFileName)));
  // What the window and the port menu leave in the globals is written at the quit.
  PreferenceLeft = 200, PreferenceTop = 150, PreferenceWidth = 450, PreferencePort = 1;
  App().Event_Close();
  DestroyWindow1();
  Set_Preference_Defaults();
  App().Event_Open();
  EXPECT_EQ(Placed(), QRect(200, 150, 450, 312));
  EXPECT_EQ(PreferencePort, 1);
  EXPECT_TRUE(Window1().isVisible());
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(StartupTest, AStoredPlaceOffTheScreenBringsTheWholeFrameOn) {
  SetScreenAreaForTesting(ScreenArea{0, 0, 1280, 1000});
  // Places the preference test accepts: the right edge of the area, its
  // bottom, and the top corner.
  for (QPoint stored : {QPoint(1280, 100), QPoint(500, 1000), QPoint(0, 22)}) {
    SCOPED_TRACE(stored.x() * 10000 + stored.y());
    std::filesystem::create_directories(folder.Folder());
    std::ofstream(folder.File(kPreferenceFileName))
        << "<plist version=\"1.0\"><dict><key>Window</key><string>"
        << QString::asprintf("%04d%04d03800312", stored.x(), stored.y()).toStdString() << "</string></dict></plist>";
    App().Event_Open();
    ExpectFrameOnScreen();
    DestroyWindow1();
  }
}

TEST_F(StartupTest, AMalformedPreferenceFileIsReportedAndTheStartGoesOn) {
  SetScreenAreaForTesting(ScreenArea{0, 0, 1280, 1000});
  std::filesystem::create_directories(folder.Folder());
  std::ofstream(folder.File(kPreferenceFileName)) << "<plist><dict><key>Port";
  App().Event_Open();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"An error occurred while reading com.quarlit.Vesk.plist."});
  ExpectFrameOnScreen();
  EXPECT_NE(ProtocolTable, nullptr);
  EXPECT_NE(TemplateTable, nullptr);
  EXPECT_TRUE(Window1().isVisible());
}

TEST_F(StartupTest, StartOrderMakesTheFileTypeAndTheMainWindow) {
  _InitFileTypes();
  ASSERT_NE(FileTypes1.pVesk, nullptr);
  EXPECT_EQ(FileTypes1.pVesk->Name, "Vesk File");
  EXPECT_EQ(FileTypes1.pVesk->Extensions, "Vesk");
  EXPECT_EQ(FileTypes1.pVesk->MacType, "Vesk");
  EXPECT_EQ(FileTypes1.pVesk->MacCreator, "Vesk");
  DestroyWindow1();
  _Startup();
  EXPECT_TRUE(Window1Exists());
  // Created, not yet placed or shown: the start-up handler does that.
  EXPECT_FALSE(Window1().isVisible());
  FileTypes1.Release();
}

// The start-up's early end asks the application to quit; the next test's
// reset takes that back.
TEST_F(StartupTest, AnOlderSystemEndsTheStartBeforeAnythingIsRead) {
  SetSystemVersionForTesting(0x1067);
  App().Event_Open();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Vesk requires Mac OS X 10.6.8 or later and cannot run "
                                                        "under earlier operating systems."});
  EXPECT_TRUE(App().Quitting());
  EXPECT_EQ(StatusText, "12 waypoints");
  EXPECT_EQ(M, nullptr);
  EXPECT_FALSE(Window1().isVisible());
  // Nothing was read, so nothing is written at the quit.
  EXPECT_FALSE(std::filesystem::exists(folder.Folder()));
}

// The quit that the early end asks for would make every later event loop
// return at once; the reset the tests start from takes it back.
TEST_F(StartupTest, TheResetTakesBackAnEarlyQuit) {
  SetSystemVersionForTesting(0x1067);
  App().Event_Open();
  ASSERT_TRUE(App().Quitting());
  App().Reset();
  EXPECT_FALSE(App().Quitting());
  QEventLoop loop;
  QTimer::singleShot(10, &loop, [&loop] { loop.exit(7); });
  EXPECT_EQ(loop.exec(), 7);
  EXPECT_FALSE(std::filesystem::exists(folder.Folder())) << "the reset's own run of the loop writes nothing";
}

}  // namespace
}  // namespace vesk
