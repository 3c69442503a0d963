/*
 * Tests of Dictionary: keys keep their insertion order through replacement and removal, Key(i)
 * reads by that position, a lookup must match the key exactly, and a missing key makes Value throw
 * while Lookup gives back the fallback.
 */
#include "platform/dictionary.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(Dictionary, ListsKeysInInsertionOrderAndKeepsPlaceOnReplace) {
  Dictionary<std::string, bool> table;
  for (const char* key : {"P000", "L001", "A010", "D108", "A1000"}) table.SetValue(key, false);
  // Giving L001 a new value keeps it second in the order.
  table.SetValue("L001", true);
  std::vector<std::string> keys;
  for (const auto& [key, value] : table.Entries()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"P000", "L001", "A010", "D108", "A1000"}));
  EXPECT_TRUE(table.Value("L001"));
  // Key(4) is the fifth key set, by insertion position.
  EXPECT_EQ(table.Key(4), "A1000");
  EXPECT_EQ(table.Count(), 5u);
}

TEST(Dictionary, TellsWhetherItHoldsAKey) {
  Dictionary<std::string, bool> table;
  table.SetValue("D108", true);
  EXPECT_TRUE(table.HasKey("D108"));
  EXPECT_FALSE(table.HasKey("D109"));
  // The match is case-sensitive, so "d108" is not found.
  EXPECT_FALSE(table.HasKey("d108"));
  EXPECT_THROW(table.Value("D109"), KeyNotFoundException);
  // Lookup returns the given fallback, false here, where Value throws.
  EXPECT_FALSE(table.Lookup("D109", false));
}

TEST(Dictionary, RemoveKeepsTheOrderOfTheRest) {
  Dictionary<int32_t, std::string> table;
  for (int i = 0; i < 5; ++i) table.SetValue(i * 10, std::to_string(i));
  table.Remove(20);
  EXPECT_FALSE(table.HasKey(20));
  // Removing 20 moves every later key down one place, so 30 is now at index 2.
  EXPECT_EQ(table.Key(2), 30);
  EXPECT_EQ(table.Value(40), "4");
  table.SetValue(20, "x");
  // A key set again after removal goes to the end, index 4, not back to its old place.
  EXPECT_EQ(table.Key(4), 20);
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
}

}  // namespace
}  // namespace vesk
