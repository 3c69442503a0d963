#include <QGuiApplication>
#include <QScreen>

#include "device/link_state.h"
#include "records/module_state.h"
#include "shell/app.h"
#include "shell/file_types.h"
#include "shell/shell_state.h"
#include "shell/start_order.h"
#include "shell_fixture.h"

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
    ShellTest::TearDown();
  }
  QString version;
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

TEST_F(StartupTest, TheMainWindowTakesTheStoredRectangle) {
  struct Case {
    int32_t Left, Top, Width, Height;
    QRect Placed;
  };
  for (Case c : {Case{100, 120, 420, 312, QRect(100, 120, 420, 312)}, Case{0, 0, 0, 0, QRect(0, 0, 380, 312)},
                 Case{30, 40, 900, 500, QRect(30, 40, 475, 312)}}) {
    DestroyWindow1();
    PreferenceLeft = c.Left;
    PreferenceTop = c.Top;
    PreferenceWidth = c.Width;
    PreferenceHeight = c.Height;
    App().Event_Open();
    Window1Class& w = Window1();
    EXPECT_EQ(QRect(w.Left(), w.Top(), w.Width(), w.Height()), c.Placed);
    EXPECT_TRUE(w.isVisible());
  }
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

}  // namespace
}  // namespace vesk
