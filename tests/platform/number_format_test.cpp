/*
 * Checks Format against digit patterns (zeros, optional '#', ',' grouping, fixed decimals), checks
 * that it keeps a '.' decimal point while the C library's numeric locale is German, and checks
 * that Str writes plain integers.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vesk {
namespace {

TEST(NumberFormat, Patterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  // 999.999 rounded to two decimals carries up to 1000.00, which adds a group separator. '#.##'
  // drops trailing zeros and the point itself when nothing follows: 12 gives "12".
  const Case cases[] = {
      {47.60621, "-00.000000", "47.606210"},
      {-122.33207, "-000.000000", "-122.332070"},
      {5.5, "-000.000000", "005.500000"},
      {0.0, "-00.000000", "00.000000"},
      {7, "00", "07"},
      {122, "000", "122"},
      {36.373, "00.000", "36.373"},
      {0, "00.0", "00.0"},
      {22.4, "00.0", "22.4"},
      {1234.5, "#,###,##0.00", "1,234.50"},
      {1234567.891, "#,###,##0.00", "1,234,567.89"},
      {0, "#,###,##0.00", "0.00"},
      {999.999, "#,###,##0.00", "1,000.00"},
      {12.5, "#.##", "12.5"},
      {12, "#.##", "12"},
      {-3.25, "0.00", "-3.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

// QApplication puts the C library into the user's locale; a German one writes
// "47,606210" through printf, which no GPX reader takes.
TEST(NumberFormat, DecimalPointWhateverTheUsersLocale) {
  namespace fs = std::filesystem;
  // A folder named by the process id keeps concurrent runs apart. localedef builds the German
  // locale there, so no installed system locale is needed.
  const fs::path folder = fs::temp_directory_path() / ("vesk-locale-" + std::to_string(::getpid()));
  const std::string build = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
  fs::create_directories(folder);
  if (std::system(build.c_str()) != 0) {
    fs::remove_all(folder);
    GTEST_SKIP() << "no German locale can be made here";
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  // LOCPATH points the C library at the built locale. If setlocale still fails, the skip waits
  // until the locale and the folder are restored.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  char printed[16] = "";
  // This printf result shows the comma locale is really in effect, which gives Format's output its
  // meaning.
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  const std::string position = Format(47.60621, "-00.000000");
  const std::string grouped = Format(-1234.5, "#,###,##0.00");
  // Resetting and cleaning up before any assertion means a failure cannot leave the process in the
  // German locale.
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  fs::remove_all(folder);
  if (!comma) GTEST_SKIP() << "the German locale cannot be used here";
  ASSERT_STREQ(printed, "0,5");
  EXPECT_EQ(position, "47.606210");
  EXPECT_EQ(grouped, "-1,234.50");
}

TEST(NumberFormat, StrWritesDigitsOnly) {
  EXPECT_EQ(Str(0), "0");
  EXPECT_EQ(Str(65535), "65535");
  EXPECT_EQ(Str(-12), "-12");
}

}  // namespace
}  // namespace vesk
