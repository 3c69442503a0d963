#include "platform/number_format.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(NumberFormat, Patterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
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

TEST(NumberFormat, StrWritesDigitsOnly) {
  EXPECT_EQ(Str(0), "0");
  EXPECT_EQ(Str(65535), "65535");
  EXPECT_EQ(Str(-12), "-12");
}

}  // namespace
}  // namespace vesk
