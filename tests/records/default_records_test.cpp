/*
 * Tests the default records that Initialize_TemplateTable stores in TemplateTable, keyed by record
 * type code. They are compared byte for byte and by length, and read back through the field
 * readers as empty fields. They are also checked to be handed out by value and to be rebuilt from
 * scratch on reinitialization. The readers need a layout selected first, which SelectWaypointType
 * and SelectRouteType do before each read.
 */
#include "records/default_records.h"

#include <gtest/gtest.h>

#include "support/record_fixture.h"
#include "records/field_readers.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"

namespace vesk::test {
namespace {

// The default records as byte lines, for the types whose bytes are listed
// outright; lengths of all 20.
TEST_F(RecordTest, DefaultRecordsByteForByte) {
  // Byte lines list hex bytes, with XXxN for N repeats. D100's 20x6 00x12 20x40 is 6+12+40 = 58
  // bytes, matching its length below. D151 and D152 differ only in their last byte. D154 and D155
  // extend D152 by two and three bytes, which gives 124, 126 and 127.
  const std::string d151 = "20x6 00x12 20x40 00x4 20x30 20x24 20 20 00 00 20 20 00 02";
  const std::string d152 = "20x6 00x12 20x40 00x4 20x30 20x24 20 20 00 00 20 20 00 04";
  const struct {
    const char* code;
    std::string bytes;
  } cases[] = {
      {"D100", "20x6 00x12 20x40"},
      {"D101", "20x6 00x12 20x40 00x4 12"},
      {"D102", "20x6 00x12 20x40 00x4 12 00"},
      {"D103", "20x6 00x12 20x40 00 00"},
      {"D104", "20x6 00x12 20x40 00x4 12 00 03"},
      {"D105", "00x8 12 00 00"},
      {"D106", "00x22 12 00 00 00"},
      {"D107", "20x6 00x12 20x40 00 00 00x4 00"},
      {"D108", "00 FF 00 60 12 00 00x6 FFx12 00x8 51 59 04 69 51 59 04 69 00x4 20x4 00x6"},
      {"D109", "01 00 1F 70 12 00 00x6 FFx12 00x8 51 59 04 69 51 59 04 69 00x4 20x4 FFx4 00x6"},
      {"D110",
       "01 00 00 80 12 00 00x6 FFx12 00x8 51 59 04 69 51 59 04 69 00x4 20x4 FFx4 51 59 04 69 FFx4 00 00 "
       "00x6"},
      {"D150", "20x6 20 20 04 00x8 00 00 20x24 20 20 20x30 20x40"},
      {"D151", d151},
      {"D152", d152},
      {"D154", d152 + " 12 00"},
      {"D155", d152 + " 12 00 03"},
      {"D200", "00"},
      {"D201", "00 20x20"},
      {"D202", "00"},
      {"D210", "03 00 00x6 FFx12 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TemplateTable->Value(c.code), Bytes(c.bytes)) << c.code;

  const std::pair<const char*, std::size_t> lengths[] = {
      {"D100", 58},  {"D101", 63},  {"D102", 64}, {"D103", 60}, {"D104", 65},  {"D105", 11},  {"D106", 26},
      {"D107", 65},  {"D108", 54},  {"D109", 58}, {"D110", 68}, {"D150", 115}, {"D151", 124}, {"D152", 124},
      {"D154", 126}, {"D155", 127}, {"D200", 1},  {"D201", 21}, {"D202", 1},   {"D210", 21}};
  std::size_t total = 0;
  for (const auto& [code, length] : lengths) {
    EXPECT_EQ(TemplateTable->Value(code).size(), length) << code;
    total += TemplateTable->Value(code).size();
  }
  // The twenty lengths sum to 1252. With Count at 20 and no D120 key, the table holds exactly
  // these types.
  EXPECT_EQ(total, 1252u);
  EXPECT_EQ(TemplateTable->Count(), 20u);
  EXPECT_FALSE(TemplateTable->HasKey("D120"));
}

TEST_F(RecordTest, DefaultRecordsReadBackEmpty) {
  for (auto code : kWaypointRecordTypeCodes) {
    SelectWaypointType(std::string(code));
    const std::string record = TemplateTable->Value(std::string(code));
    EXPECT_EQ(Get_Waypoint_Name(record), "") << code;
    EXPECT_EQ(Get_Waypoint_Comment(record), "") << code;
    // Only D108 to D110 store elevation as a float, which Wpt_Type_Elevation_Flag reports.
    const bool floatElevation = code == "D108" || code == "D109" || code == "D110";
    // The comparison is on strings, which orders correctly because every code has the D1xx form.
    // Types from D150 on hold a 16-bit elevation whose default reads as 0; all others read the
    // marker.
    const bool intElevation = code >= "D150";
    EXPECT_EQ(Get_Waypoint_Elevation(record), intElevation ? 0.0f : kNoValueMarker) << code;
    EXPECT_EQ(Get_Waypoint_Depth(record), kNoValueMarker) << code;
    EXPECT_EQ(Wpt_Type_Elevation_Flag, floatElevation) << code;
  }
  EXPECT_TRUE(presenter.Texts().empty());
  // D200 and D201 route names are the number in the first byte, so the zero default reads as "0".
  // D202's name is text, and its default reads empty.
  SelectRouteType("D200");
  EXPECT_EQ(Get_Route_Name(TemplateTable->Value("D200")), "0");
  SelectRouteType("D201");
  EXPECT_EQ(Get_Route_Name(TemplateTable->Value("D201")), "0");
  EXPECT_EQ(Get_Route_Comment(TemplateTable->Value("D201")), "");
  SelectRouteType("D202");
  EXPECT_EQ(Get_Route_Name(TemplateTable->Value("D202")), "");
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(RecordTest, TemplateTableIsBuiltAnewAndNotChangedThroughACopy) {
  // Value hands out a copy: changing it leaves the stored D108 record's first byte at NUL.
  std::string copy = TemplateTable->Value("D108");
  copy[0] = 'X';
  EXPECT_EQ(TemplateTable->Value("D108")[0], '\0');
  TemplateTable->SetValue("D999", "junk");
  // Reinitializing replaces the whole table, dropping the added D999 key.
  Initialize_TemplateTable();
  EXPECT_EQ(TemplateTable->Count(), 20u);
  EXPECT_FALSE(TemplateTable->HasKey("D999"));
}

}  // namespace
}  // namespace vesk::test
