/*
 * Tests how the preference globals get their defaults and how Set_Preference checks one stored key
 * and value before taking it. Each test resets the preference state and fixes the main screen's
 * available area, since the default window and the window checks both depend on it. Set_Preference
 * returns true when it refuses a value, and a refused setting keeps what it held before.
 */
#include <gtest/gtest.h>

#include <functional>

#include "documents/preference_defaults.h"
#include "documents/preference_state.h"
#include "platform/screen_area.h"
#include "preference_snapshot.h"
#include "support/preference_folder.h"

namespace vesk {
namespace {

using test::Preferences;

class PreferenceDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPreferenceState();
    // A fixed area keeps the window defaults and checks the same on any machine the tests run on.
    SetScreenAreaForTesting(ScreenArea{0, 22, 1440, 878});
  }
  // Clears the override so later tests do not inherit this screen area.
  void TearDown() override { SetScreenAreaForTesting(std::nullopt); }
  test::PreferenceFolder folder;
};

TEST_F(PreferenceDefaultsTest, DefaultsReplaceEveryChoice) {
  // A screen area unlike the one in SetUp shows that the defaults follow it: the expected Left of
  // 10 is the area's left, and the Top of 52 is its top, 30, plus 22.
  SetScreenAreaForTesting(ScreenArea{10, 30, 1024, 700});
  Preferences chosen{"/data/", 4, true, "Seconds", "Statute", 200, 50, 60, 400, 312, {"/data/a.Vesk"}};
  chosen.Apply();
  Set_Preference_Defaults();
  EXPECT_EQ(Preferences::Current(),
            (Preferences{folder.Root() + "/home/", 0, false, "Minutes", "Metric", 30, 10, 52, 380, 312, {}}));
  EXPECT_TRUE(Preference_Defaults_Set());
}

// Each case starts from the defaults with port and wait time 42 and the
// window at 7, 7, 7, 7, so that a value kept shows.
TEST_F(PreferenceDefaultsTest, StoredSettingsAreTestedBeforeTheyAreTaken) {
  const std::string home = folder.Root() + "/home/";
  struct Case {
    const char* key;
    std::string value;
    bool refused;
    std::function<void(Preferences&)> change;
  };
  auto none = [](Preferences&) {};
  // Builds the expected change for a Window value, whose 16 digits are four fields of four: left,
  // top, width and height.
  auto window = [](int32_t l, int32_t t, int32_t w, int32_t h) {
    return [=](Preferences& p) { p.Left = l, p.Top = t, p.Width = w, p.Height = h; };
  };
  // A refused Window can still take some of its parts, because each part is checked on its own;
  // for example "0000002203800312" takes left, width and height but keeps top at 7.
  const Case cases[] = {
      {"Port", "", false, [](Preferences& p) { p.Port = 0; }},
      {"Port", "07", false, [](Preferences& p) { p.Port = 7; }},
      {"Port", "99", false, [](Preferences& p) { p.Port = 99; }},
      {"Port", "100", true, none},
      {"Port", "-1", true, none},
      {"Port", " 1", true, none},
      {"Port", "1.0", true, none},
      {"WaitTime", "", false, [](Preferences& p) { p.WaitTime = 0; }},
      {"WaitTime", "300", false, [](Preferences& p) { p.WaitTime = 300; }},
      {"WaitTime", "121", false, [](Preferences& p) { p.WaitTime = 121; }},
      {"WaitTime", "301", true, none},
      {"WaitTime", "0030", true, none},
      {"WaitTime", "3e1", true, none},
      {"PlusMinus", "", false, [](Preferences& p) { p.PlusMinus = true; }},
      {"PlusMinus", "No", false, [](Preferences& p) { p.PlusMinus = true; }},
      {"PlusMinus", "False", false, none},
      {"PlusMinus", "false", false, [](Preferences& p) { p.PlusMinus = true; }},
      {"PositionFormat", "Degrees", false, [](Preferences& p) { p.PositionFormat = "Degrees"; }},
      {"PositionFormat", "Seconds", false, [](Preferences& p) { p.PositionFormat = "Seconds"; }},
      {"PositionFormat", "Degrees ", true, none},
      {"PositionFormat", "", true, none},
      {"Units", "Nautical", false, [](Preferences& p) { p.Units = "Nautical"; }},
      {"Units", "Statute", false, [](Preferences& p) { p.Units = "Statute"; }},
      {"Units", "metric", true, none},
      {"DocumentFolder", "/srv/gps & co/", false, [](Preferences& p) { p.DocumentFolder = "/srv/gps & co/"; }},
      {"DocumentFolder", "/not/there/yet/", false, [](Preferences& p) { p.DocumentFolder = "/not/there/yet/"; }},
      {"DocumentFolder", "/srv/gps", false, [](Preferences& p) { p.DocumentFolder = "/srv/gps/"; }},
      {"DocumentFolder", "Macintosh HD:Users:ann:", false, [&](Preferences& p) { p.DocumentFolder = home; }},
      {"DocumentFolder", "", false, [&](Preferences& p) { p.DocumentFolder = home; }},
      // The main screen's available area is 0, 22, 1440 x 878.
      {"Window", "0000004403800312", false, window(0, 44, 380, 312)},
      {"Window", "1440087804750312", false, window(1440, 878, 475, 312)},
      {"Window", "0000002203800312", true, window(0, 7, 380, 312)},
      {"Window", "0000004404760312", true, window(0, 44, 7, 312)},
      {"Window", "0000004403800400", true, window(0, 44, 380, 7)},
      {"Window", "1441087903790311", true, none},
      {"Window", "000000440380031", true, none},
      {"Window", "00000044038003120", true, none},
      {"Window", "-000004403800312", true, none},
      {"Window", "", true, none},
      {"RecentFiles", "", false, none},
      {"Colour", "Red", false, none},
      {"port", "5", false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.value + "\"");
    Set_Preference_Defaults();
    // No default is 42 or 7, so a setting that is kept shows as one of these values.
    PreferencePort = PreferenceWaitTime = 42;
    PreferenceLeft = PreferenceTop = PreferenceWidth = PreferenceHeight = 7;
    // A non-empty list shows that a RecentFiles key leaves the list untouched.
    RecentFileArray = {"/a.Vesk"};
    Preferences expected = Preferences::Current();
    c.change(expected);
    // The return value is true when the value is refused.
    EXPECT_EQ(Set_Preference(c.key, c.value), c.refused);
    EXPECT_EQ(Preferences::Current(), expected);
  }
}

TEST_F(PreferenceDefaultsTest, TheWindowIsTestedAgainstTheScreenAsItIsNow) {
  Set_Preference_Defaults();
  SetScreenAreaForTesting(ScreenArea{0, 0, 800, 600});
  // Left 1000 lies outside an 800-wide screen and is refused, so it stays at its default of 0,
  // while top 500 is taken.
  EXPECT_TRUE(Set_Preference("Window", "1000050004000312"));
  EXPECT_EQ(PreferenceLeft, 0);
  EXPECT_EQ(PreferenceTop, 500);
  SetScreenAreaForTesting(ScreenArea{0, 0, 1920, 1080});
  // The same string is taken once the screen is 1920 wide, so the check uses the screen area at
  // the time of the call.
  EXPECT_FALSE(Set_Preference("Window", "1000050004000312"));
  EXPECT_EQ(PreferenceLeft, 1000);
}

}  // namespace
}  // namespace vesk
