/*
 * Tests Initialize_Class_Tables and Get_Class_Description against the protocol table that the
 * fixture's MakeProtocolTable sets up. A description comes from the class table of a true record
 * type code. Tables are built only for true codes and are kept across later initializations. With
 * no protocol table, every lookup yields the empty string. The fixture's presenter must record no
 * message throughout.
 */
#include "records/class_tables.h"

#include <gtest/gtest.h>

#include "support/record_fixture.h"

namespace vesk::test {
namespace {

// Get_Class_Description takes the class as a one-character string, so a code of 255 becomes the
// single byte 0xFF.
std::string Code(int c) { return std::string(1, static_cast<char>(c)); }

TEST_F(RecordTest, ClassDescriptions) {
  struct Case {
    std::initializer_list<std::string> trueCodes;
    int code;
    const char* description;
  };
  // When D106 and D108 are both true, class 64 reads as D106's Non-user, not as an aviation class.
  // A class absent from its table (71 under D108, 4 under D151) gives the empty string, and so
  // does any class under D103.
  const Case cases[] = {
      {{"D108"}, 64, "Aviation Airport"},
      {{"D108"}, 132, "Map Line"},
      {{"D108"}, 71, ""},
      {{"D109"}, 0, "User"},
      {{"D110"}, 70, "Aviation Airport NDB"},
      {{"D106"}, 0, "User"},
      {{"D106"}, 1, "Non-user"},
      {{"D106"}, 255, "Non-user"},
      {{"D106", "D108"}, 64, "Non-user"},
      {{"D151"}, 1, "VOR"},
      {{"D151"}, 2, "User"},
      {{"D151"}, 4, ""},
      {{"D150"}, 1, "Intersection"},
      {{"D150"}, 7, "Locked"},
      {{"D152"}, 5, "Locked"},
      {{"D154"}, 8, "User Symbol-only"},
      {{"D155"}, 5, "Locked"},
      {{"D155"}, 6, ""},
      {{"D103"}, 0, ""},
      {{"D103", "D120"}, 4, ""},
  };
  for (const Case& c : cases) {
    // Initialize_Class_Tables must follow MakeProtocolTable, because the tables it builds depend
    // on which codes are true.
    MakeProtocolTable(c.trueCodes);
    Initialize_Class_Tables();
    EXPECT_EQ(Get_Class_Description(Code(c.code)), c.description) << c.code;
  }
  EXPECT_TRUE(presenter.Texts().empty());
}

TEST_F(RecordTest, ClassTablesEntriesInOrder) {
  MakeProtocolTable({"D106", "D108", "D109", "D110", "D150", "D151", "D152", "D154", "D155"});
  Initialize_Class_Tables();
  auto keys = [](const ClassDictionary& t) {
    std::vector<int32_t> k;
    for (const auto& e : t.Entries()) k.push_back(e.first);
    return k;
  };
  // D108's keys in ascending order; D109 and D110 must hold exactly the same entries.
  const std::vector<int32_t> aviation = {0, 64, 65, 66, 67, 68, 69, 70, 128, 129, 130, 131, 132};
  EXPECT_EQ(keys(*D108ClassTable), aviation);
  EXPECT_EQ(D109ClassTable->Entries(), D108ClassTable->Entries());
  EXPECT_EQ(D110ClassTable->Entries(), D108ClassTable->Entries());
  EXPECT_EQ(D106ClassTable->Count(), 1u);
  EXPECT_EQ(D150ClassTable->Count(), 8u);
  EXPECT_EQ(D151ClassTable->Count(), 4u);
  EXPECT_EQ(D152ClassTable->Count(), 6u);
  EXPECT_EQ(D154ClassTable->Count(), 10u);
  EXPECT_EQ(D155ClassTable->Count(), 6u);
  // Each D15x table is keyed 0 to Count-1 with no gaps, so key i sits at index i.
  for (auto* table : {&D150ClassTable, &D151ClassTable, &D152ClassTable, &D154ClassTable, &D155ClassTable})
    for (std::size_t i = 0; i < (*table)->Count(); ++i) EXPECT_EQ((*table)->Key(i), static_cast<int32_t>(i));
  EXPECT_EQ(D154ClassTable->Value(5), "Airport Runway Threshold");
  EXPECT_EQ(D154ClassTable->Value(7), "Airport NDB");
}

TEST_F(RecordTest, ClassTablesAreBuiltOnlyForTrueTypes) {
  // A true type whose table was never built describes nothing.
  MakeProtocolTable({"D108"});
  // No initialization has run in this test yet, so the D108 and D106 tables are unbuilt and both
  // lookups are empty.
  EXPECT_EQ(Get_Class_Description(Code(64)), "");
  MakeProtocolTable({"D106"});
  EXPECT_EQ(Get_Class_Description(Code(1)), "");

  MakeProtocolTable({"D150"});
  Initialize_Class_Tables();
  ClassDictionary* first = D150ClassTable.get();
  EXPECT_EQ(D108ClassTable, nullptr);
  MakeProtocolTable({"D108"});
  Initialize_Class_Tables();
  // A second initialization with another true code builds D108 but keeps the same D150 table
  // object with its eight entries.
  EXPECT_EQ(D150ClassTable.get(), first);
  EXPECT_EQ(D150ClassTable->Count(), 8u);
  ASSERT_NE(D108ClassTable, nullptr);

  // With the protocol table gone, lookups still return the empty string, even for an empty class
  // string.
  ProtocolTable.reset();
  Initialize_Class_Tables();
  EXPECT_EQ(Get_Class_Description(Code(0)), "");
  EXPECT_EQ(Get_Class_Description(""), "");
}

}  // namespace
}  // namespace vesk::test
