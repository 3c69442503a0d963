#include "documents/positions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "documents/preference_state.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "support/record_fixture.h"

namespace vesk::test {
namespace {

int32_t ToSemicircles(double degrees) { return static_cast<int32_t>(std::lround(degrees * 2147483648.0 / 180.0)); }

std::string LE32(int32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return out;
}

class PositionsTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    SelectWaypointType("D108");
    PreferencePlusMinus = false;
    PreferencePositionFormat = "Degrees";
    PreferenceUnits = "Metric";
  }

  // A D108 waypoint named name at the position given in semicircles.
  std::string Waypoint(const std::string& name, int32_t lat, int32_t lon) {
    std::string record = Put_Waypoint_Name(TemplateTable->Value("D108"), name);
    EXPECT_TRUE(PutFieldBytes(record, Wpt_Type_Position, LE32(lat) + LE32(lon)));
    return record;
  }
  std::string WaypointAt(const std::string& name, double lat, double lon) {
    return Waypoint(name, ToSemicircles(lat), ToSemicircles(lon));
  }
};

TEST_F(PositionsTest, RawAndDisplayNotations) {
  const std::string seattle = WaypointAt("SEA", 47.60621, -122.33207);
  EXPECT_EQ(Get_Position(seattle, true), "47.606210 -122.332070");

  struct Case {
    const char* format;
    bool plusMinus;
    std::string text;
  };
  const Case cases[] = {
      {"Degrees", false, "47.60621\u00b0 N 122.33207\u00b0 W"},
      {"Degrees", true, "+47.60621\u00b0 -122.33207\u00b0"},
      {"Minutes", false, "47\u00b036.373' N 122\u00b019.924' W"},
      {"Seconds", false, "47\u00b036'22.4\" N 122\u00b019'55.5\" W"},
  };
  for (const Case& c : cases) {
    PreferencePositionFormat = c.format;
    PreferencePlusMinus = c.plusMinus;
    EXPECT_EQ(Get_Position(seattle, false), c.text) << c.format;
  }
}

TEST_F(PositionsTest, CarriesAndTheSignOfTinyValues) {
  const std::string carry = WaypointAt("C", 10.9999999, 10.9999999);
  PreferencePositionFormat = "Minutes";
  EXPECT_EQ(Get_Position(carry, false), "11\u00b000.000' N 011\u00b000.000' E");
  PreferencePositionFormat = "Seconds";
  EXPECT_EQ(Get_Position(carry, false), "11\u00b000'00.0\" N 011\u00b000'00.0\" E");

  // Just south of the equator: the hemisphere comes from the sign, not the rounded text.
  const std::string south = Waypoint("S", -1, 0);
  PreferencePositionFormat = "Degrees";
  EXPECT_EQ(Get_Position(south, false), "00.00000\u00b0 S 000.00000\u00b0 E");
  PreferencePlusMinus = true;
  EXPECT_EQ(Get_Position(south, false), "-00.00000\u00b0 +000.00000\u00b0");
}

TEST_F(PositionsTest, ShortRecordReadsNoPosition) {
  EXPECT_EQ(Get_Latitude("ab"), 0);
  EXPECT_EQ(Get_Longitude(std::string(Wpt_Type_Position + 5, 'x')), 0);
}

TEST_F(PositionsTest, DistancesInEachUnit) {
  RouteArrayTransferProtocol = "A200";
  RouteArray.AppendRow("hdr", "");
  RouteArray.AppendRow("", WaypointAt("A", 0, 0));
  RouteArray.AppendRow("", WaypointAt("B", 0, 1));
  // A quarter of the equator: long enough that a slip in a divisor's fifth
  // digit shows (1.609364 km to the mile gives 6,225.29 mi).
  RouteArray.AppendRow("hdr", "");
  RouteArray.AppendRow("", WaypointAt("C", 0, 0));
  RouteArray.AppendRow("", WaypointAt("D", 0, 90));
  struct Case {
    const char* Unit;
    double OneDegree, Quarter;
  } cases[] = {{"Metric", 111.32, 10018.754}, {"Nautical", 60.11, 5409.694}, {"Statute", 69.17, 6225.365}};
  for (const Case& c : cases) {
    PreferenceUnits = c.Unit;
    EXPECT_NEAR(Get_Distance(0), c.OneDegree, 0.005) << c.Unit;
    EXPECT_NEAR(Get_Distance(3), c.Quarter, 0.005) << c.Unit;
  }
}

TEST_F(PositionsTest, RouteWalk) {
  // Route 0: across the equator, with a repeated point (a zero leg).
  RouteArray.AppendRow("r0", "");
  RouteArray.AppendRow("", WaypointAt("N", 1, 0));
  RouteArray.AppendRow("", WaypointAt("S", -1, 0));
  RouteArray.AppendRow("", WaypointAt("S2", -1, 0));
  // Route 4: one waypoint.
  RouteArray.AppendRow("r4", "");
  RouteArray.AppendRow("", WaypointAt("X", 5, 5));
  // Route 6: its third waypoint has no readable name, so only the first leg counts.
  RouteArray.AppendRow("r6", "");
  RouteArray.AppendRow("", WaypointAt("A", 0, 0));
  RouteArray.AppendRow("", WaypointAt("B", 0, 1));
  RouteArray.AppendRow("", std::string(Wpt_Type_Name + 2, 'x'));
  RouteArray.AppendRow("", WaypointAt("D", 0, 50));
  // Route 11: a header on the last row.
  RouteArray.AppendRow("r11", "");
  RouteArrayTransferProtocol = "A200";

  EXPECT_NEAR(Get_Distance(0), 222.64, 0.005);
  EXPECT_EQ(Get_Distance(4), 0);
  EXPECT_NEAR(Get_Distance(6), 111.32, 0.005);
  EXPECT_EQ(Get_Distance(11), 0);
  EXPECT_EQ(presenter.Messages.size(), 1u);
}

TEST_F(PositionsTest, LinksFollowTheDocumentsRouteProtocol) {
  RouteArray.AppendRow("hdr", "");
  RouteArray.AppendRow("", WaypointAt("A", 0, 0));
  RouteArray.AppendRow("", "link");
  RouteArray.AppendRow("", WaypointAt("B", 0, 1));
  RouteArray.AppendRow("", "link");
  RouteArray.AppendRow("", WaypointAt("C", 0, 2));
  RouteArrayTransferProtocol = "A201";
  // A receiver's A200 in the protocol table must not make links read as waypoints.
  ProtocolTable->SetValue("A201", false);
  ProtocolTable->SetValue("A200", true);
  EXPECT_NEAR(Get_Distance(0), 222.64, 0.01);
  EXPECT_TRUE(presenter.Messages.empty());
}

}  // namespace
}  // namespace vesk::test
