/*
 * Tests Convert_Waypoints, which converts the records of WaypointArray from
 * WaypointRecordTypeFrom's layout into WaypointRecordTypeTo's and stores them in WorkArray1.
 * Records are built from TemplateTable defaults: With writes bytes at a 1-based position, and
 * Strings takes a fixed part and appends NUL-ended strings. Convert fills the globals and selects
 * the target layout before the call, and each test then calls Convert_Waypoints with -1 (all
 * records) or an index. The checks cover the output records, the failure flag (true on failure),
 * the messages, WaypointRecordType and which protocol codes end true.
 */
#include "records/waypoint_conversion.h"

#include <gtest/gtest.h>

#include "support/record_fixture.h"
#include "records/record_fields.h"

namespace vesk::test {
namespace {

const std::string NameTooLong = "Waypoint names for this GPS cannot be longer than 6 characters.";
const std::string CommentTooLong = "Waypoint comments for this GPS cannot be longer than 40 characters.";

std::string Default(const std::string& code) { return TemplateTable->Value(code); }

// A copy of record with bytes written at the 1-based position pos.
std::string With(std::string record, std::size_t pos, const std::string& bytes) {
  // Position 25 writes at index 24. Bytes that run past the end of the record make it longer.
  return record.replace(pos - 1, bytes.size(), bytes);
}

// A record of a type with NUL-ended strings: its fixed part, then the strings.
std::string Strings(const std::string& code, const std::string& fixed,
                    std::initializer_list<std::string> strings) {
  // The fixed lengths are one less than each type's 1-based Wpt_Type_Variable_Length_Fields: D108
  // 49 gives 48 bytes, D109 53 gives 52, and D110 63 gives 62.
  std::string record = fixed.substr(0, code == "D110" ? 62 : code == "D109" ? 52 : 48);
  for (const std::string& s : strings) record += Nul(s);
  return record;
}

std::string Padded(const std::string& text, std::size_t width) {
  // width must be at least the length of text. For example, Padded("ABC", 40) gives ABC followed
  // by 37 spaces.
  return text + std::string(width - text.size(), ' ');
}

// All eight bytes are distinct, so a position written at the wrong offset or in the wrong order
// shows up.
const std::string Position = Bytes("11 22 33 44 55 66 77 88");

class WaypointConversionTest : public RecordTest {
 protected:
  // The receiver's layout is selected and its class tables built, as the
  // uploads leave them before they convert.
  void Convert(const std::string& from, const std::string& to, std::vector<std::string> sources,
               bool routeFlag = false) {
    WaypointArray = std::move(sources);
    WaypointArrayRecordType = WaypointRecordTypeFrom = from;
    WaypointRecordTypeTo = to;
    RouteFlag = routeFlag;
    // The target layout has to be selected before the conversion, because it decides where each
    // field is written.
    SelectWaypointType(to);
  }
};

// Fixed-name, fixed-comment types into the types with NUL-ended strings.
TEST_F(WaypointConversionTest, FixedIntoVariableTypes) {
  const std::string d100 = With(With(Default("D100"), 1, "wp 1  "), 7, Position);
  const struct {
    const char* name;
    const char* from;
    std::string source;
    const char* to;
    std::string expected;
  } cases[] = {
      {"comment kept with its trailing spaces", "D100", With(d100, 19, "HELLO"), "D108",
       Strings("D108", With(Default("D108"), 25, Position), {"WP 1", Padded("HELLO", 40), "", "", "", ""})},
      {"comment ends at its first NUL", "D100", With(d100, 19, Nul("HELLO")), "D109",
       Strings("D109", With(Default("D109"), 25, Position), {"WP 1", "HELLO", "", "", "", ""})},
      {"name ends at its first NUL", "D100", With(Default("D100"), 1, Bytes("41 42 00 00 00 00")), "D110",
       Strings("D110", Default("D110"), {"AB", std::string(40, ' '), "", "", "", ""})},
      {"D103 comment of three letters and 37 spaces", "D103",
       With(With(Default("D103"), 1, "HOME"), 19, "ABC"), "D108",
       Strings("D108", Default("D108"), {"HOME", Padded("ABC", 40), "", "", "", ""})},
      {"16-bit elevation of any class into a float", "D150",
       With(With(With(Default("D150"), 1, "VOR1"), 9, Bytes("03")), 18, I16(100)), "D108",
       Strings("D108", With(Default("D108"), 33, Bytes("00 00 C8 42")),
               {"VOR1", std::string(40, ' '), "", "", "", ""})},
      {"D151 elevation of its own bytes", "D151", With(With(Default("D151"), 1, "A"), 119, I16(-7)), "D109",
       Strings("D109", With(Default("D109"), 33, F32(-7.0f)), {"A", std::string(40, ' '), "", "", "", ""})},
      {"no elevation gives the marker", "D100", With(Default("D100"), 1, "Z"), "D110",
       Strings("D110", Default("D110"), {"Z", std::string(40, ' '), "", "", "", ""})},
  };
  // The cases expect the name to be upper-cased, trimmed and cut at its first NUL. The comment
  // keeps its trailing spaces unless a NUL ends it first. Elevation is carried into the 32-bit
  // field at 33, and a source with no elevation leaves the target default's bytes in place.
  for (const auto& c : cases) {
    Convert(c.from, c.to, {c.source});
    EXPECT_FALSE(Convert_Waypoints(-1)) << c.name;
    ASSERT_EQ(WorkArray1.size(), 1u);
    EXPECT_EQ(WorkArray1[0], c.expected) << c.name;
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

// The types with NUL-ended strings into each other and into fixed types.
TEST_F(WaypointConversionTest, VariableIntoOtherTypes) {
  std::string d108 = With(With(With(Default("D108"), 25, Position), 33, F32(1234.5f)), 37, F32(-2.0f));
  d108 = With(With(d108, 45, "KS"), 47, "US");
  d108 = With(With(d108, 1, Bytes("40")), 41, F32(77.0f));  // aviation class, proximity distance
  const std::string d109 = With(With(Default("D109"), 49, Bytes("01 02 03 04")), 33, F32(5.0f));
  const struct {
    const char* name;
    const char* from;
    std::string source;
    const char* to;
    bool routeFlag;
    std::string expected;
  } cases[] = {
      {"D108 into D110 carries elevation, depth and comment, not class or state", "D108",
       Strings("D108", d108, {"Home", "NOTE  ", "FAC", "CITY", "ADDR", "CROSS"}), "D110", false,
       Strings("D110", With(With(With(Default("D110"), 25, Position), 33, F32(1234.5f)), 37, F32(-2.0f)),
               {"HOME", "NOTE", "", "", "", ""})},
      {"D109 into D110 keeps the default ETE", "D109", Strings("D109", d109, {"e", "", "", "", "", ""}),
       "D110", false, Strings("D110", With(Default("D110"), 33, F32(5.0f)), {"E", "", "", "", "", ""})},
      {"D108 into D103 upper-cases", "D108", Strings("D108", d108, {"Home", "x", "", "", "", ""}), "D103",
       false, With(With(With(Default("D103"), 1, "HOME  "), 7, Position), 19, "x")},
      {"D108 into D103 upper-cases during a route upload too", "D108",
       Strings("D108", d108, {"Home", "", "", "", "", ""}), "D103", true,
       With(With(Default("D103"), 1, "HOME  "), 7, Position)},
      {"a 6-character name passes", "D108", Strings("D108", Default("D108"), {"ABCDEF", "", "", "", "", ""}),
       "D100", false, With(Default("D100"), 1, "ABCDEF")},
      {"a 40-byte comment is written whole", "D108",
       Strings("D108", Default("D108"), {"A", std::string(40, 'c'), "", "", "", ""}), "D100", false,
       With(With(Default("D100"), 1, "A"), 19, std::string(40, 'c'))},
      {"D108 elevation does not reach a 16-bit field", "D108",
       Strings("D108", d108, {"A", "", "", "", "", ""}), "D150", false,
       With(With(Default("D150"), 1, "A"), 10, Position)},
      {"D108 into D105", "D108", Strings("D108", d108, {"Wp", "", "", "", "", ""}), "D105", false,
       With(Default("D105"), 1, Position).substr(0, 10) + Nul("WP")},
      {"D108 into D106", "D108", Strings("D108", d108, {"wp", "", "", "", "", ""}), "D106", false,
       With(Default("D106"), 15, Position).substr(0, 24) + Nul("WP") + Nul("")},
  };
  // D108 into D110 carries position, elevation, depth, name and comment, trimming NOTE's spaces.
  // The class byte at 1, the state at 45, the distance at 41 and the other strings are not
  // carried. D109's bytes at 49 do not reach D110. Comments are never upper-cased, and D150 keeps
  // its default 16-bit elevation.
  for (const auto& c : cases) {
    Convert(c.from, c.to, {c.source}, c.routeFlag);
    EXPECT_FALSE(Convert_Waypoints(-1)) << c.name;
    ASSERT_EQ(WorkArray1.size(), 1u);
    EXPECT_EQ(WorkArray1[0], c.expected) << c.name;
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(WaypointConversionTest, Symbols) {
  // Source symbol field and bytes, target type, expected target symbol bytes.
  const struct {
    const char* from;
    std::size_t pos;
    std::string symbol;
    const char* to;
    std::size_t targetPos;
    std::string expected;
  } cases[] = {
      {"D103", 59, Bytes("0F"), "D108", 5, Bytes("04 20")},
      {"D103", 59, Bytes("0F"), "D101", 63, Bytes("12")},
      {"D103", 59, Bytes("06"), "D108", 5, Bytes("00 00")},
      {"D103", 59, Bytes("03"), "D101", 63, Bytes("AA")},
      {"D107", 59, Bytes("0E"), "D104", 63, Bytes("9C 00")},
      {"D103", 59, Bytes("09"), "D107", 59, Bytes("09")},
      {"D108", 5, Bytes("04 20"), "D103", 59, Bytes("0F")},
      {"D108", 5, Bytes("04 20"), "D101", 63, Bytes("12")},
      {"D108", 5, Bytes("2C 01"), "D101", 63, Bytes("12")},
      {"D108", 5, Bytes("2C 01"), "D103", 59, Bytes("00")},
      {"D108", 5, Bytes("2C 01"), "D155", 125, Bytes("2C 01")},
      {"D108", 5, Bytes("B1 00"), "D107", 59, Bytes("08")},
      {"D101", 63, Bytes("C8"), "D108", 5, Bytes("C8 00")},
      {"D101", 63, Bytes("C8"), "D103", 59, Bytes("00")},
      {"D101", 63, Bytes("13"), "D103", 59, Bytes("07")},
      {"D101", 63, Bytes("C8"), "D101", 63, Bytes("C8")},
      {"D100", 0, "", "D108", 5, Bytes("12 00")},
      {"D100", 0, "", "D101", 63, Bytes("12")},
      {"D100", 0, "", "D103", 59, Bytes("00")},
      {"D151", 0, "", "D154", 125, Bytes("12 00")},
  };
  // D108 is the only source type here with strings, so its symbol goes into the fixed part before
  // Strings appends the name. A pos of 0 marks a source with no symbol field (D100 and D151 have
  // Wpt_Type_Symbol 0), and only the name is written.
  for (const auto& c : cases) {
    std::string source = Default(c.from);
    if (std::string(c.from) == "D108")
      source = Strings("D108", With(source, c.pos, c.symbol), {"S", "", "", "", "", ""});
    else
      source = With(source, 1, "S");
    if (c.pos != 0 && std::string(c.from) != "D108") source = With(source, c.pos, c.symbol);
    Convert(c.from, c.to, {source});
    ASSERT_FALSE(Convert_Waypoints(-1)) << c.from << " " << c.to;
    // Only the target's symbol field is compared, starting at its 1-based targetPos.
    EXPECT_EQ(WorkArray1[0].substr(c.targetPos - 1, c.expected.size()), c.expected)
        << c.from << " to " << c.to;
  }
}

// Aviation classes travel between the D15x types by their description.
TEST_F(WaypointConversionTest, AviationClasses) {
  // The fields go at D150's offsets from Rows: country code 7, class 9, elevation 18, city 20,
  // state 44 and facility 46.
  auto d150 = [](int cls, int16_t elevation) {
    std::string r = With(Default("D150"), 1, "AV");
    r = With(r, 7, "DE");
    r = With(r, 9, std::string(1, static_cast<char>(cls)));
    r = With(r, 18, I16(elevation));
    r = With(r, 20, Padded("BERLIN", 24));
    r = With(r, 44, "BE");
    return With(r, 46, Padded("TEGEL", 30));
  };
  // Facility, city, state and country code at their D151/D152 places.
  auto carried = [](std::string r) {
    r = With(r, 63, Padded("TEGEL", 30));
    r = With(r, 93, Padded("BERLIN", 24));
    r = With(r, 117, "BE");
    return With(r, 121, "DE");
  };
  const std::string d151 = With(Default("D151"), 1, "AV");
  const std::string d152 = With(Default("D152"), 1, "AV");
  const struct {
    const char* name;
    std::string source;
    const char* to;
    std::string expected;
  } cases[] = {
      {"VOR into D151", d150(3, 55), "D151", With(carried(d151), 124, Bytes("01"))},
      {"Intersection has no D151 class", d150(1, 55), "D151", d151},
      {"Airport keeps its elevation", d150(0, -12), "D152",
       With(With(carried(d152), 124, Bytes("00")), 119, Bytes("F4 FF"))},
      {"VOR into D152 keeps elevation 0", d150(3, 55), "D152", With(carried(d152), 124, Bytes("03"))},
      {"Locked becomes the user class", d150(7, 55), "D152", d152},
      {"User becomes the user class", d150(4, 55), "D151", d151},
      {"an unknown class code is no aviation class", d150(200, 55), "D152", d152},
      {"into D108 the user class", d150(0, 100), "D108",
       Strings("D108", With(Default("D108"), 33, Bytes("00 00 C8 42")),
               {"AV", std::string(40, ' '), "", "", "", ""})},
  };
  // Only VOR and Airport map to a class of the target. For them, facility, city, state and country
  // move to D151 and D152 places and the class byte goes to 124, and only Airport keeps its
  // elevation. All other classes give the bare default record with just the name.
  for (const auto& c : cases) {
    Convert("D150", c.to, {c.source});
    EXPECT_FALSE(Convert_Waypoints(-1)) << c.name;
    EXPECT_EQ(WorkArray1[0], c.expected) << c.name;
  }
  // D154's own "User Symbol-only" class becomes the target's user class.
  Convert("D154", "D155", {With(With(Default("D154"), 1, "US"), 124, Bytes("08"))});
  EXPECT_FALSE(Convert_Waypoints(-1));
  EXPECT_EQ(WorkArray1[0], With(Default("D155"), 1, "US"));
}

TEST_F(WaypointConversionTest, OneRecordOrEveryRecord) {
  const std::vector<std::string> sources = {With(Default("D100"), 1, "A"), With(Default("D100"), 1, "B"),
                                            With(Default("D100"), 1, "C")};
  Convert("D100", "D103", sources);
  WorkArray1 = {"old0", "old1", "old2", "old3"};
  // A single index replaces the whole of WorkArray1 with that one converted record, discarding all
  // four old entries.
  EXPECT_FALSE(Convert_Waypoints(1));
  EXPECT_EQ(WorkArray1, std::vector<std::string>{With(Default("D103"), 1, "B")});
  EXPECT_FALSE(Convert_Waypoints(-1));
  ASSERT_EQ(WorkArray1.size(), 3u);
  EXPECT_EQ(WorkArray1[2], With(Default("D103"), 1, "C"));
  EXPECT_EQ(WaypointRecordType, "D103");
  EXPECT_TRUE(ProtocolTable->Value("D103"));
  EXPECT_FALSE(ProtocolTable->Value("D100"));
  EXPECT_TRUE(presenter.Texts().empty());
  // An index past the end converts nothing and says why.
  for (int32_t pastTheEnd : {3, 4}) {
    presenter.Messages.clear();
    // Indexes 3 and up are past the three records. They fail with the message and leave WorkArray1
    // as the previous call left it.
    EXPECT_TRUE(Convert_Waypoints(pastTheEnd));
    EXPECT_EQ(
        presenter.Texts(),
        std::vector<std::string>{
            "An error occurred while converting a waypoint record.  The chosen waypoint was not found."});
    EXPECT_EQ(WorkArray1.size(), 3u);
  }
}

// A record already of the receiver's type keeps every byte: the fields that a
// conversion does not carry (colour, display, proximity, address, ETE...)
// would otherwise fall back to the default record's.
TEST_F(WaypointConversionTest, RecordsOfTheTargetTypeGoInUnchanged) {
  for (const char* type : {"D108", "D109", "D103"}) {
    std::string full = Default(type);
    // Every byte is filled with letters, so no field matches its default, and the strings use
    // lower case, so upper-casing would show too.
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>(0x41 + i % 26);
    if (std::string(type) != "D103") full = Strings(type, full, {"Home", "note", "FAC", "CITY", "ADDR", "X"});
    const std::vector<std::string> sources = {full, full + "tail"};
    for (bool routeFlag : {false, true}) {
      Convert(type, type, sources, routeFlag);
      WorkArray1 = {"old"};
      EXPECT_FALSE(Convert_Waypoints(-1)) << type;
      // Same-type records pass through whole, including the extra "tail" bytes, and are not
      // upper-cased even when RouteFlag is set.
      EXPECT_EQ(WorkArray1, sources) << type;
      EXPECT_FALSE(Convert_Waypoints(1)) << type;
      EXPECT_EQ(WorkArray1, std::vector<std::string>{sources[1]}) << type;
      EXPECT_EQ(WaypointRecordType, type);
      EXPECT_TRUE(ProtocolTable->Value(type));
    }
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(WaypointConversionTest, EmptyDocumentSwitchesNothing) {
  Convert("D108", "D100", {});
  WorkArray1 = {"stale"};
  EXPECT_FALSE(Convert_Waypoints(-1));
  // With no records, WorkArray1 is cleared and the target layout selected by Convert stays, while
  // D108 is never made true.
  EXPECT_TRUE(WorkArray1.empty());
  EXPECT_EQ(WaypointRecordType, "D100");
  EXPECT_FALSE(ProtocolTable->Value("D108"));
}

// After a failure at record k: the records before it converted, record k as
// far as it got (or as it was, when its name could not be read), the rest as
// they were; the layout of the failing step stays selected.
TEST_F(WaypointConversionTest, FailuresLeaveTheWorkListAndLayoutAsFound) {
  const std::string good = Strings("D108", Default("D108"), {"Ok", "", "", "", "", ""});
  const struct {
    const char* name;
    std::string bad;
    const char* to;
    std::vector<std::string> messages;
    const char* selected;
    std::string badAfter;  // WorkArray1(1) after the failure; empty: the whole record
  } cases[] = {
      {"name of spaces",
       Strings("D108", Default("D108"), {"   ", "", "", "", "", ""}),
       "D103",
       {},
       "D108",
       "old1"},
      {"name without NUL",
       Default("D108").substr(0, 48) + "NAME",
       "D103",
       {"An error occurred while reading a waypoint record.  The name field delimiter was not found."},
       "D108",
       "old1"},
      {"7-character name",
       Strings("D108", Default("D108"), {"SEVENCH", "", "", "", "", ""}),
       "D103",
       {NameTooLong},
       "D103",
       Default("D103")},
      {"41-byte comment",
       Strings("D108", Default("D108"), {"C", std::string(41, 'x'), "", "", "", ""}),
       "D103",
       {CommentTooLong},
       "D103",
       With(Default("D103"), 1, "C     ")},
      {"record longer than a packet",
       Strings("D108", Default("D108"), {std::string(100, 'n'), std::string(100, 'c')}),
       "D110",
       {"An error occurred while converting the " + std::string(100, 'n') +
        " waypoint.  The converted record is longer than 255 bytes."},
       "D110",
       ""},
  };
  // The bad record is placed between two good ones. The first must be converted, the third left as
  // "old2", and the failing step's layout left selected and true.
  for (const auto& c : cases) {
    presenter.Messages.clear();
    Convert("D108", c.to, {good, c.bad, good});
    WorkArray1 = {"old0", "old1", "old2"};
    EXPECT_TRUE(Convert_Waypoints(-1)) << c.name;
    EXPECT_EQ(presenter.Texts(), c.messages) << c.name;
    EXPECT_EQ(WaypointRecordType, c.selected) << c.name;
    EXPECT_TRUE(ProtocolTable->Value(c.selected)) << c.name;
    EXPECT_NE(WorkArray1[0], "old0") << c.name;
    if (c.badAfter.empty()) {
      // 62 fixed bytes, plus two 100-character strings with their NULs, plus four NULs for the
      // empty strings, make 268 bytes, which is over 255. The message carries the source's
      // lower-case name.
      EXPECT_EQ(WorkArray1[1].size(), 62u + 101 + 101 + 4) << c.name;  // built, never sent
    } else {
      EXPECT_EQ(WorkArray1[1], c.badAfter) << c.name;
    }
    EXPECT_EQ(WorkArray1[2], "old2") << c.name;
  }
}

TEST_F(WaypointConversionTest, HostileSourcesConvertWithinTheirBytes) {
  // Records that end inside a field carry only what they hold in full.
  std::string shortD151 = With(Default("D151"), 1, "SHORT").substr(0, 120);
  // The D151 record is cut after byte 120, so its elevation at 119 and 120 is whole, and it
  // converts to 0.0. The D100 record is cut at 10 bytes, which keeps the name but not the position
  // at 7 to 14.
  Convert("D151", "D108", {shortD151, With(Default("D100"), 1, "AB").substr(0, 10), std::string(6, '\xFF')});
  EXPECT_FALSE(Convert_Waypoints(-1));
  EXPECT_EQ(WorkArray1[0], Strings("D108", With(Default("D108"), 33, F32(0.0f)),
                                   {"SHORT", std::string(40, ' '), "", "", "", ""}));
  EXPECT_EQ(WorkArray1[1], Strings("D108", Default("D108"), {"AB", "", "", "", "", ""}));
  EXPECT_EQ(WorkArray1[2], Strings("D108", Default("D108"), {std::string(6, '\xFF'), "", "", "", "", ""}));
  // Records of every length from 0 to 127, made only of 0xFF bytes, go from D155 and from D110
  // into D106 and D150. The results are not checked, so each call only has to return.
  for (std::size_t length = 0; length <= 127; ++length) {
    for (const char* from : {"D155", "D110"}) {
      std::string source = std::string(length, '\xFF');
      Convert(from, "D106", {source});
      Convert_Waypoints(-1);
      Convert(from, "D150", {source});
      Convert_Waypoints(-1);
    }
  }
}

}  // namespace
}  // namespace vesk::test
