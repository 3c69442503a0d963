/*
 * Tests the global ProtocolTable and the fallback table that Initialize_Device_Protocol builds
 * from the globals ProductID and SoftwareVersion. Initialize_ProtocolTable resets the table to a
 * fixed list of 150 keys in a set order, with only A000, L000 and P000 true. The fallback tests
 * set the two globals, call Initialize_Device_Protocol and compare the set of true keys with a
 * string of expected protocols. A ScriptedPresenter catches user messages, so tests can check that
 * known products stay silent and unknown ones get one message each.
 */
#include "device/protocol_table.h"

#include <gtest/gtest.h>

#include <set>

#include "device/link_state.h"
#include "records/module_state.h"
#include "support/scripted_presenter.h"

namespace vesk {
namespace {

// Gathers the keys whose value is true into a sorted set, so comparisons ignore the table's order
// and all false entries.
std::set<std::string> trueKeys() {
  std::set<std::string> keys;
  for (const auto& [key, value] : ProtocolTable->Entries())
    if (value) keys.insert(key);
  return keys;
}

TEST(ProtocolTable, BuiltInKeysInOrderWithStartValues) {
  Initialize_ProtocolTable();
  // The count and the joined keys together pin both membership and iteration order, so one string
  // shows any key that was inserted, lost or moved.
  ASSERT_EQ(ProtocolTable->Count(), 150u);
  std::string joined;
  for (const auto& [key, value] : ProtocolTable->Entries()) joined += key;
  EXPECT_EQ(joined,
            "A000A001A010A011A100A101A200A201A300A301A302A400A500A600A601A650A700A800A801A802A900A901A902A903"
            "A904A905A906A907A908A909A910A911A912A913A914A915A916A917A918A919A920A1000A1001A1002A1003A1004A10"
            "05A1006A1007A1008A1009A1010A1011A1012A1013A1014A1015A1016A1017A1018A1019A1020D100D101D102D103D10"
            "4D105D106D107D108D109D110D120D150D151D152D154D155D200D201D202D210D300D301D302D310D311D312D400D40"
            "3D450D500D501D550D551D600D601D650D700D800D801D802D900D901D902D903D904D905D906D907D908D909D910D91"
            "1D912D913D914D915D916D917D918D919D920D1000D1001D1002D1003D1004D1005D1006D1007D1008D1009D1010D101"
            "1D1012D1013D1014D1015D1016D1017D1018D1019D1020L000L001L002P000T001");
  EXPECT_EQ(trueKeys(), (std::set<std::string>{"A000", "L000", "P000"}));
}

TEST(ProtocolTable, RebuildDropsAddedKeysAndValues) {
  Initialize_ProtocolTable();
  // X005 is not a built-in key, while D108 is one that starts false; the second rebuild must undo
  // both changes and bring the count back to 150.
  ProtocolTable->SetValue("X005", true);
  ProtocolTable->SetValue("D108", true);
  Initialize_ProtocolTable();
  EXPECT_FALSE(ProtocolTable->HasKey("X005"));
  EXPECT_FALSE(ProtocolTable->Value("D108"));
  EXPECT_EQ(ProtocolTable->Count(), 150u);
}

TEST(ProtocolTable, KeysHaveThreeDigitsOrFourFromOneThousand) {
  // Numbers below 1000 are zero-padded to three digits and larger ones are written in full, so 1
  // gives L001 and 65535 gives x65535; the letter is used as given, lowercase included.
  EXPECT_EQ(Protocol_Key('L', 1), "L001");
  EXPECT_EQ(Protocol_Key('A', 999), "A999");
  EXPECT_EQ(Protocol_Key('A', 1000), "A1000");
  EXPECT_EQ(Protocol_Key('x', 65535), "x65535");
}

// The keys that are true after the fallback for a protocol string.
std::set<std::string> fallbackKeys(const std::string& protocols) {
  // Every expected fallback set holds the three start keys plus A600, A700, D600 and D700, so only
  // the product-specific keys need listing.
  std::set<std::string> keys = {"A000", "L000", "P000", "A600", "A700", "D600", "D700"};
  // The string is cut into 4-character keys, so each key in a case must be exactly four
  // characters: "L001A010" gives L001 and A010. A repeated key such as D101 collapses in the set.
  for (std::size_t i = 0; i < protocols.size(); i += 4) keys.insert(protocols.substr(i, 4));
  return keys;
}

struct FallbackCase {
  int32_t product;
  int32_t version;
  std::string protocols;
};

TEST(FallbackTable, VersionBoundaries) {
  const std::string d101 = "L001A010A100D101A200D201D101A300D300A400D101A500D500";
  const std::string d102 = "L001A010A100D102A200D201D102A300D300A400D102A500D500";
  const std::string d152a400 = "L001A010A100D152A200D200D152A300D300A400D152A500D500";
  const std::string d152 = "L001A010A100D152A200D200D152A300D300A500D500";
  const std::string d100d400 = "L001A010A100D100A200D201D100A300D300A400D400A500D501";
  const std::string d103d403 = "L001A010A100D103A200D201D103A300D300A400D403A500D501";
  const std::string d103 = "L001A010A100D103A200D201D103A300D300A500D501";
  // Cases sit on version boundaries: product 29 changes at 400 (399 gives D101, 400 gives D102)
  // and treats -5 like a low version; product 36 drops A400 from 300; product 77 has D100 and D400
  // at 300, D403 from 301 to 349, no A400 from 350 to 360, and D403 again from 361.
  const std::vector<FallbackCase> cases = {
      {29, 399, d101},
      {29, 400, d102},
      {29, -5, d101},
      {36, 299, d152a400},
      {36, 300, d152},
      {77, 300, d100d400},
      {77, 301, d103d403},
      {77, 349, d103d403},
      {77, 350, d103},
      {77, 360, d103},
      {77, 361, d103d403},
      {77, 32767, d103d403},
      {20, 0, "L002A011A100D150A200D201D150A400D450A500D550"},
      {7, 0, "L001A010A100D100A200D200D100A500D500"},
      {112, 0, "L001A010A100D152A200D201D152A300D300A500D501"},
      {44, 500, d101},
      {22, 500, d152a400},
      {97, 0, d103},
      {106, 0, d103d403},
  };
  test::ScriptedPresenter presenter;
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + " version " + std::to_string(c.version));
    ProductID = c.product;
    SoftwareVersion = c.version;
    // A known product returns false; the check at the end of the loop shows that it also shows no
    // message.
    EXPECT_FALSE(Initialize_Device_Protocol());
    EXPECT_EQ(trueKeys(), fallbackKeys(c.protocols));
    // The fallback only changes values, so the count stays at the built-in 150.
    EXPECT_EQ(ProtocolTable->Count(), 150u);
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

TEST(FallbackTable, Product20UsesTheSecondLinkAndCommandProtocols) {
  ProductID = 20;
  SoftwareVersion = 100;
  ASSERT_FALSE(Initialize_Device_Protocol());
  for (const char* key : {"L002", "A011", "D150", "D201", "D450", "D550"})
    EXPECT_TRUE(ProtocolTable->Value(key));
  // Product 20 turns on L002 and A011 in place of L001 and A010, and A001 stays false.
  for (const char* key : {"L001", "A010", "A001"}) EXPECT_FALSE(ProtocolTable->Value(key));
}

TEST(FallbackTable, EveryListedProductIsKnownAndGivesTheSameTableTwice) {
  test::ScriptedPresenter presenter;
  for (int32_t product :
       {7,  13, 18, 23, 24, 25, 35, 42, 14, 15, 20, 33, 34,  52, 64, 98, 22, 36, 29, 44, 49, 76,  88,  31, 41,
        47, 55, 56, 59, 61, 62, 74, 77, 39, 45, 50, 53, 112, 48, 71, 72, 73, 97, 87, 95, 96, 100, 105, 106}) {
    SCOPED_TRACE(product);
    ProductID = product;
    SoftwareVersion = 300;
    // Each product is built twice in a row, and the two entry lists must match exactly, so nothing
    // left by the first call changes the second result.
    ASSERT_FALSE(Initialize_Device_Protocol());
    const auto first = ProtocolTable->Entries();
    ASSERT_FALSE(Initialize_Device_Protocol());
    EXPECT_EQ(ProtocolTable->Entries(), first);
    EXPECT_FALSE(ProtocolTable->Value("A001"));
  }
  EXPECT_TRUE(presenter.Messages.empty());
}

TEST(FallbackTable, UnknownProductIsNotSupported) {
  test::ScriptedPresenter presenter;
  for (int32_t product : {8, 263, 0}) {
    ProductID = product;
    SoftwareVersion = 300;
    // An unknown ID, 0 included, returns true, shows one message naming the ID and leaves only the
    // three start keys true.
    EXPECT_TRUE(Initialize_Device_Protocol());
    EXPECT_EQ(presenter.Texts().back(), "This GPS is not supported.  Product ID: " + std::to_string(product));
    EXPECT_EQ(trueKeys(), (std::set<std::string>{"A000", "L000", "P000"}));
  }
  // Three unknown products give one message each.
  EXPECT_EQ(presenter.Messages.size(), 3u);
}

}  // namespace
}  // namespace vesk
