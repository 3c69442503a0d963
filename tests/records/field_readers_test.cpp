/*
 * Tests the waypoint and route field readers and Put_Waypoint_Name on records of each layout,
 * after SelectWaypointType or SelectRouteType has chosen the field positions. Fixed layouts keep a
 * space-padded text field at a set offset. D105, D106 and D108 to D110 hold NUL-ended strings
 * after a fixed part. In those layouts, a missing NUL empties the result and sends one message to
 * the presenter. The numeric readers return kNoValueMarker for absent, cut-short or out-of-range
 * values. The later tests feed every prefix of each default record, and records of odd lengths and
 * bytes, to all readers.
 */
#include "records/field_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/record_fixture.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"

namespace vesk::test {
namespace {

// The exact texts the presenter must receive; the tests compare presenter.Texts() against them.
const std::string NameMissing =
    "An error occurred while reading a waypoint record.  The name field delimiter was not found.";
const std::string CommentMissing =
    "An error occurred while reading a waypoint record.  The comment field delimiter was not found.";
const std::string RouteNameMissing =
    "An error occurred while reading a route record.  The name field delimiter was not found.";
const std::string PutFailed =
    "An error occurred while converting a waypoint record.  A field delimiter was not found.";

// A copy of a type's default record, used as the base that cases overwrite or cut.
std::string Template(const std::string& code) { return TemplateTable->Value(code); }

// A D108 record: the fixed part of the default record, then the strings.
std::string D108(const std::string& strings) { return Template("D108").substr(0, 48) + strings; }

TEST_F(RecordTest, WaypointNames) {
  struct Case {
    const char* type;
    std::string record;
    std::string name;
  };
  // D100 names take the first six bytes. Trailing spaces, tabs, CR and LF are trimmed, but leading
  // spaces stay and NUL counts as text, so AB and four NULs come back whole. AB\t\r\n is shorter
  // than the field yet still reads. Variable names end at their NUL with trailing spaces trimmed.
  // They start at 48 in D108, 62 in D110, 24 in D106 and 10 in D105.
  const Case cases[] = {
      {"D100", "AB    " + Template("D100").substr(6), "AB"},
      {"D100", "  AB  " + Template("D100").substr(6), "  AB"},
      {"D100", std::string("AB\0\0\0\0", 6), std::string("AB\0\0\0\0", 6)},  // NUL is no white space
      {"D100", "AB\t\r\n", "AB"},
      {"D108", D108(Bytes("00x6")), ""},
      {"D108", D108(Nul("WPT1 ") + Bytes("00x5")), "WPT1"},
      {"D105", Bytes("00x8 12 00") + Nul("HOME"), "HOME"},
      {"D106", Template("D106").substr(0, 24) + Nul("X") + Nul("LINK"), "X"},
      {"D110", Template("D110").substr(0, 62) + Nul("Ten") + Bytes("00x5"), "Ten"},
  };
  for (const Case& c : cases) {
    // Selecting the type before each read is needed, since the readers use the selected layout's
    // offsets.
    SelectWaypointType(c.type);
    EXPECT_EQ(Get_Waypoint_Name(c.record), c.name) << c.type;
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(RecordTest, WaypointNameWithoutItsNulShowsTheMessage) {
  SelectWaypointType("D108");
  // With no NUL after it, the name is rejected whole rather than read to the record's end.
  EXPECT_EQ(Get_Waypoint_Name(D108("WPT1")), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{NameMissing});
}

TEST_F(RecordTest, WaypointComments) {
  struct Case {
    const char* type;
    std::string record;
    std::string comment;
  };
  std::string d100 = Template("D100");
  // On D108 the comment is the second NUL-ended string. D100's comment is the 40 bytes from offset
  // 18, trimmed of spaces. The HI case shows that a run of two NULs leaves one in the result,
  // while 40 letters come back in full. D150's comment at 75 reads whatever bytes are present.
  // D105 and D106 always read an empty comment.
  const Case cases[] = {
      {"D108", D108(Nul("WPT1") + Nul("HELLO  ") + Bytes("00x4")), "HELLO"},
      {"D108", D108(Nul("WPT1") + Nul("") + Bytes("00x4")), ""},
      {"D100", d100.substr(0, 18) + Nul("HELLO") + std::string(34, ' '), "HELLO"},
      {"D100", d100.substr(0, 18) + std::string("HI\0\0", 4) + std::string(36, ' '), std::string("HI\0", 3)},
      {"D100", d100.substr(0, 18) + Nul("") + std::string(39, ' '), ""},
      {"D100", d100.substr(0, 18) + std::string(40, 'C'), std::string(40, 'C')},
      {"D150", Template("D150").substr(0, 75) + "NOTE", "NOTE"},
      {"D105", Bytes("00x8 12 00") + Nul("HOME"), ""},
      {"D106", Template("D106"), ""},
  };
  for (const Case& c : cases) {
    SelectWaypointType(c.type);
    EXPECT_EQ(Get_Waypoint_Comment(c.record), c.comment) << c.type;
  }
  EXPECT_TRUE(presenter.Texts().empty());

  SelectWaypointType("D108");
  // A D108 comment without its ending NUL reads empty and sends CommentMissing once.
  EXPECT_EQ(Get_Waypoint_Comment(D108(Nul("WPT1") + "HELLO")), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{CommentMissing});
}

TEST_F(RecordTest, RouteNamesAndComments) {
  SelectRouteType("D201");
  // D201's name is the first byte printed in decimal (07 gives 7, FF gives 255). Its comment is
  // the text after that byte, ending at a NUL or trimmed of spaces.
  EXPECT_EQ(Get_Route_Name(Bytes("07") + std::string(20, ' ')), "7");
  EXPECT_EQ(Get_Route_Name(Bytes("FF") + std::string(20, ' ')), "255");
  EXPECT_EQ(Get_Route_Comment(Bytes("07") + std::string(20, ' ')), "");
  EXPECT_EQ(Get_Route_Comment(Bytes("07") + "MY ROUTE" + std::string(12, ' ')), "MY ROUTE");
  EXPECT_EQ(Get_Route_Comment(Bytes("07") + Nul("ABC") + std::string(16, ' ')), "ABC");
  SelectRouteType("D200");
  // D200 is one byte, so it has a number name and never a comment.
  EXPECT_EQ(Get_Route_Name(Bytes("00")), "0");
  EXPECT_EQ(Get_Route_Comment(Bytes("00")), "");
  SelectRouteType("D202");
  // D202's name is NUL-ended text trimmed of trailing spaces; it has no comment field.
  EXPECT_EQ(Get_Route_Name(Nul("HOME")), "HOME");
  EXPECT_EQ(Get_Route_Name(Nul("HOME  ")), "HOME");
  EXPECT_EQ(Get_Route_Name(Nul("")), "");
  EXPECT_EQ(Get_Route_Comment(Nul("HOME")), "");
  EXPECT_TRUE(presenter.Texts().empty());
  // Without the NUL the D202 name fails, empties the result and sends RouteNameMissing.
  EXPECT_EQ(Get_Route_Name("HOME"), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{RouteNameMissing});
}

TEST_F(RecordTest, PutWaypointNameOnAVariableRecord) {
  SelectWaypointType("D108");
  std::string later = Nul("COMMENT") + Nul("FAC") + Nul("CITY") + Nul("ADDR") + Nul("CROSS");
  // The new name replaces the old string in the variable part, whether shorter or longer, and the
  // later strings follow unchanged. Trailing spaces are trimmed from the new name first.
  EXPECT_EQ(Put_Waypoint_Name(D108(Nul("OLDNAME") + later), "NEW  "), D108(Nul("NEW") + later));
  EXPECT_EQ(Put_Waypoint_Name(D108(Nul("") + later), "LONGER NAME"), D108(Nul("LONGER NAME") + later));
  // A NUL in the name would split the variable part: the name ends at it.
  EXPECT_EQ(Put_Waypoint_Name(Template("D108"), std::string("AB\0\0\0\0", 6)),
            D108(Nul("AB") + Bytes("00x5")));
  EXPECT_TRUE(presenter.Texts().empty());

  // With no NUL to end the old name nothing is written: the result is empty and PutFailed is
  // shown.
  EXPECT_EQ(Put_Waypoint_Name(D108("NONUL"), "X"), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{PutFailed});
}

TEST_F(RecordTest, PutWaypointNameOnAFixedRecord) {
  SelectWaypointType("D100");
  std::string record = "OLDNAM" + Template("D100").substr(6);
  // Marks a byte in the comment field, so the comparisons show that only the six name bytes
  // change.
  record[20] = 'Z';
  std::string expected = "AB    " + record.substr(6);
  // Shorter names are padded with spaces to the six-byte field.
  EXPECT_EQ(Put_Waypoint_Name(record, "AB"), expected);
  EXPECT_EQ(Put_Waypoint_Name(record, "ABCDEF"), "ABCDEF" + record.substr(6));
  EXPECT_EQ(Put_Waypoint_Name(record, "AB   "), expected);
  SelectWaypointType("D150");
  // Lower case is kept as given, not changed.
  EXPECT_EQ(Put_Waypoint_Name(Template("D150"), "ab").substr(0, 7), "ab     ");
  EXPECT_TRUE(presenter.Texts().empty());

  // A name that does not fit the field says so; trailing spaces do not count.
  EXPECT_EQ(Put_Waypoint_Name(record, "ABCDEF   "), "ABCDEF" + record.substr(6));
  // Seven characters exceed D100's six-byte field, so the result is empty and the presenter gets
  // the length message.
  EXPECT_EQ(Put_Waypoint_Name(record, "ABCDEFG"), "");
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"Waypoint names for this GPS cannot be longer than 6 characters."});
}

TEST_F(RecordTest, ElevationAndDepth) {
  struct Case {
    const char* type;
    std::string record;
    float elevation;
    float depth;
  };
  // Builds a D108 record with the float elevation at 32 and the depth at 36, keeping the
  // template's other bytes.
  auto d108 = [](const std::string& elevation, const std::string& depth) {
    return TemplateTable->Value("D108").substr(0, 32) + elevation + depth +
           TemplateTable->Value("D108").substr(40);
  };
  std::string d151 = Template("D151");
  // D151's 16-bit elevation is at 118; FF FF reads as -1.
  d151.replace(118, 2, Bytes("FF FF"));
  // The largest float below 100000. A magnitude of exactly 100000, an infinity or a NaN reads as
  // the marker, while this value comes back unchanged.
  const float justBelow = std::nextafter(100000.0f, 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"D108", d108(F32(1234.5f), F32(-3.25f)), 1234.5f, -3.25f},
      {"D108", d108(F32(100000.0f), F32(-100000.0f)), kNoValueMarker, kNoValueMarker},
      {"D108", d108(F32(justBelow), F32(-justBelow)), justBelow, -justBelow},
      {"D108", d108(F32(inf), F32(nan)), kNoValueMarker, kNoValueMarker},
      {"D109", Template("D109"), kNoValueMarker, kNoValueMarker},
      {"D151", d151, -1.0f, kNoValueMarker},
      {"D150", Template("D150").substr(0, 17) + I16(-12) + Template("D150").substr(19), -12.0f,
       kNoValueMarker},
      {"D100", Template("D100"), kNoValueMarker, kNoValueMarker},
  };
  for (const Case& c : cases) {
    SelectWaypointType(c.type);
    EXPECT_EQ(Get_Waypoint_Elevation(c.record), c.elevation) << c.type;
    EXPECT_EQ(Get_Waypoint_Depth(c.record), c.depth) << c.type;
  }
  // These marker bytes are the ones the D108 to D110 default records carry at elevation and depth.
  EXPECT_EQ(F32(kNoValueMarker), Bytes("51 59 04 69"));
}

// Records reach the readers from the receiver and from document files with any
// length and content. Short records lack fields: a field not held in full
// reads as absent; a text field reads the bytes that are there.
TEST_F(RecordTest, ShortRecordsReadAsAbsent) {
  for (auto code : kWaypointRecordTypeCodes) {
    SelectWaypointType(std::string(code));
    const std::string full = Template(std::string(code));
    // Reads every prefix of each default record, from empty to full, with every reader.
    for (std::size_t length = 0; length <= full.size(); ++length) {
      std::string record = full.substr(0, length);
      Get_Waypoint_Name(record);
      Get_Waypoint_Comment(record);
      // The default elevation is 0 in a 16-bit field, the marker in a float;
      // a field cut short reads as the marker.
      const std::size_t elevationEnd =
          static_cast<std::size_t>(Wpt_Type_Elevation) + (Wpt_Type_Elevation_Flag ? 3 : 1);
      // A layout whose elevation offset is 0 counts here as having no elevation, so it reads the
      // marker.
      const bool intElevation = Wpt_Type_Elevation != 0 && !Wpt_Type_Elevation_Flag;
      EXPECT_EQ(Get_Waypoint_Elevation(record), intElevation && elevationEnd <= length ? 0.0f : kNoValueMarker)
          << code << " " << length;
      EXPECT_EQ(Get_Waypoint_Depth(record), kNoValueMarker) << code << " " << length;
      // Only fixed-name layouts are checked: a prefix shorter than the six name bytes makes the
      // put return empty.
      if (!Wpt_Type_Name_Flag) {
        std::string name = Put_Waypoint_Name(record, "AB");
        EXPECT_EQ(name.empty(), length < 6) << code << " " << length;
      }
    }
  }
  // One byte short of each 16-bit elevation keeps the marker, not a half value.
  SelectWaypointType("D151");
  // 119 bytes lack the second byte of the elevation at 118, so the marker is returned; at 120
  // bytes the default 0 reads.
  EXPECT_EQ(Get_Waypoint_Elevation(Template("D151").substr(0, 119)), kNoValueMarker);
  EXPECT_EQ(Get_Waypoint_Elevation(Template("D151").substr(0, 120)), 0.0f);
  SelectWaypointType("D100");
  // A D100 record shorter than its fields still gives the bytes that are present.
  EXPECT_EQ(Get_Waypoint_Name("AB"), "AB");
  EXPECT_EQ(Get_Waypoint_Comment(Template("D100").substr(0, 18) + "HI"), "HI");
}

TEST_F(RecordTest, VariableRecordsThatEndEarly) {
  SelectWaypointType("D108");
  struct Case {
    std::string record;
    std::string name;
    std::string comment;
    int messages;
  };
  // The message count covers both reads. An empty record, or one ending at 48, fails the name and
  // then the comment. A record holding only its name gives that name and no message for the absent
  // comment.
  const Case cases[] = {
      {"", "", "", 2},                     // no variable part at all
      {D108(""), "", "", 2},               // ends where the strings begin
      {D108(Nul("ONLY")), "ONLY", "", 0},  // holds its name alone: no comment
      {D108(Nul("A") + "B"), "A", "", 1},  // the comment has no NUL
  };
  for (const Case& c : cases) {
    // Cleared for each case so the count covers only that case's two reads.
    presenter.Messages.clear();
    EXPECT_EQ(Get_Waypoint_Name(c.record), c.name);
    EXPECT_EQ(Get_Waypoint_Comment(c.record), c.comment);
    EXPECT_EQ(static_cast<int>(presenter.Messages.size()), c.messages) << c.record.size();
  }
  presenter.Messages.clear();
  // Put fails like the reads when the variable part is missing.
  EXPECT_EQ(Put_Waypoint_Name(D108(""), "X"), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{PutFailed});
}

TEST_F(RecordTest, HostileRecordsNeverReadOutside) {
  // Records of all 0xFF hold no NUL anywhere, 65535 bytes reach past every offset, and all NULs
  // end each string at once.
  const std::string hostile[] = {"", std::string(1, '\xFF'), std::string(255, '\xFF'),
                                 std::string(65535, '\xFF'), std::string(300, '\0')};
  // Before any layout is selected no reader has a field to read.
  for (const std::string& record : hostile) {
    // Before any layout is selected, each reader returns empty or the marker without a message.
    EXPECT_EQ(Get_Waypoint_Name(record), "");
    EXPECT_EQ(Get_Waypoint_Comment(record), "");
    EXPECT_EQ(Get_Waypoint_Elevation(record), kNoValueMarker);
    EXPECT_EQ(Get_Waypoint_Depth(record), kNoValueMarker);
    EXPECT_EQ(Get_Route_Name(record), "");
    EXPECT_EQ(Get_Route_Comment(record), "");
  }
  EXPECT_TRUE(presenter.Texts().empty());
  for (auto code : kWaypointRecordTypeCodes) {
    SelectWaypointType(std::string(code));
    for (const std::string& record : hostile) {
      Get_Waypoint_Name(record);
      Get_Waypoint_Comment(record);
      Put_Waypoint_Name(record, "NAME");
      float elevation = Get_Waypoint_Elevation(record);
      // Whatever the bytes, an elevation is either the marker or below 100000 in magnitude.
      EXPECT_TRUE(elevation == kNoValueMarker || std::fabs(elevation) < 100000.0f);
      Get_Waypoint_Depth(record);
    }
  }
  for (auto code : kRouteHeaderRecordTypeCodes) {
    SelectRouteType(std::string(code));
    for (const std::string& record : hostile) {
      Get_Route_Name(record);
      Get_Route_Comment(record);
    }
  }
  // All 0xFF: a variable record finds no NUL and says so once per read.
  SelectWaypointType("D110");
  presenter.Messages.clear();
  // On D110, the name read of all 0xFF shows NameMissing once. The elevation read of the same
  // bytes adds no message.
  EXPECT_EQ(Get_Waypoint_Name(std::string(255, '\xFF')), "");
  EXPECT_EQ(Get_Waypoint_Elevation(std::string(255, '\xFF')), kNoValueMarker);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{NameMissing});
  SelectRouteType("D202");
  presenter.Messages.clear();
  // An empty D202 record fails its name once.
  EXPECT_EQ(Get_Route_Name(""), "");
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{RouteNameMissing});
}

}  // namespace
}  // namespace vesk::test
