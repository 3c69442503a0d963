/*
 * Builds the protocol table of built-in capability keys, then marks the keys a receiver supports
 * from a fallback string chosen by its product and software version. Initialize_Device_Protocol
 * first rebuilds the table through Initialize_ProtocolTable. It then cuts the fallback string into
 * four-character keys and sets each one to true, and failing steps tell the user and return true.
 * The state shared with the rest of the program is ProtocolTable, ProductID and SoftwareVersion.
 */
#include "device/protocol_table.h"

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <vector>

#include "device/link_state.h"
#include "records/module_state.h"
#include "records/show_message.h"

namespace vesk {

namespace {

// The open ends of a version range: an entry bounded by these matches every version on that side.
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

// One or more products, each with the same inclusive range of software
// versions, and the protocols they support.
struct FallbackEntry {
  std::vector<int32_t> products;
  int32_t fromVersion;
  int32_t toVersion;
  const char* protocols;
};

// Entries are searched in order and the first match wins. Product 77 appears under four version
// ranges: version 300 takes the first (up to 300), 305 takes the 301–349 entry, and 355 the
// 350–360 one.
const std::vector<FallbackEntry>& fallbackTable() {
  static const std::vector<FallbackEntry> table = {
      {{7}, kLowest, kHighest, "L001A010A100D100A200D200D100A500D500"},
      {{13, 18, 23, 24, 25, 35, 42},
       kLowest,
       kHighest,
       "L001A010A100D100A200D200D100A300D300A400D400A500D500"},
      {{14}, kLowest, kHighest, "L001A010A100D100A200D200D100A400D400A500D500"},
      {{15}, kLowest, kHighest, "L001A010A100D151A200D200D151A400D151A500D500"},
      {{20, 33, 34, 52}, kLowest, kHighest, "L002A011A100D150A200D201D150A400D450A500D550"},
      {{64, 98}, kLowest, kHighest, "L002A011A100D150A200D201D150A400D450A500D551"},
      {{22}, kLowest, kHighest, "L001A010A100D152A200D200D152A300D300A400D152A500D500"},
      {{36}, kLowest, 299, "L001A010A100D152A200D200D152A300D300A400D152A500D500"},
      {{36}, 300, kHighest, "L001A010A100D152A200D200D152A300D300A500D500"},
      {{29}, kLowest, 399, "L001A010A100D101A200D201D101A300D300A400D101A500D500"},
      {{44}, kLowest, kHighest, "L001A010A100D101A200D201D101A300D300A400D101A500D500"},
      {{29}, 400, kHighest, "L001A010A100D102A200D201D102A300D300A400D102A500D500"},
      {{49, 76, 88}, kLowest, kHighest, "L001A010A100D102A200D201D102A300D300A400D102A500D501"},
      {{31, 41, 47, 55, 56, 59, 61, 62, 74},
       kLowest,
       kHighest,
       "L001A010A100D100A200D201D100A300D300A500D500"},
      {{77}, kLowest, 300, "L001A010A100D100A200D201D100A300D300A400D400A500D501"},
      {{39}, kLowest, kHighest, "L001A010A100D151A200D201D151A300D300A500D500"},
      {{45}, kLowest, kHighest, "L001A010A100D152A200D201D152A300D300A500D500"},
      {{50, 53, 112}, kLowest, kHighest, "L001A010A100D152A200D201D152A300D300A500D501"},
      {{48}, kLowest, kHighest, "L001A010A100D154A200D201D154A300D300A500D501"},
      {{71}, kLowest, kHighest, "L001A010A100D155A200D201D155A300D300A500D501"},
      {{72}, kLowest, kHighest, "L001A010A100D104A200D201D104A300D300A500D501"},
      {{73, 97}, kLowest, kHighest, "L001A010A100D103A200D201D103A300D300A500D501"},
      {{77}, 350, 360, "L001A010A100D103A200D201D103A300D300A500D501"},
      {{87, 95, 96, 100, 105, 106},
       kLowest,
       kHighest,
       "L001A010A100D103A200D201D103A300D300A400D403A500D501"},
      {{77}, 301, 349, "L001A010A100D103A200D201D103A300D300A400D403A500D501"},
      {{77}, 361, kHighest, "L001A010A100D103A200D201D103A300D300A400D403A500D501"},
  };
  // The table is built once, on first call, and lives for the rest of the process.
  return table;
}

// The built-in keys in their order; a range stands for every number in it.
struct KeyRange {
  char tag;
  int32_t first;
  int32_t last;
};

// Each range is inclusive: {'A', 800, 802} stands for A800, A801 and A802.
constexpr KeyRange kBuiltInKeys[] = {
    {'A', 0, 0},       {'A', 1, 1},       {'A', 10, 10},   {'A', 11, 11},   {'A', 100, 100}, {'A', 101, 101},
    {'A', 200, 200},   {'A', 201, 201},   {'A', 300, 300}, {'A', 301, 301}, {'A', 302, 302}, {'A', 400, 400},
    {'A', 500, 500},   {'A', 600, 600},   {'A', 601, 601}, {'A', 650, 650}, {'A', 700, 700}, {'A', 800, 802},
    {'A', 900, 920},   {'A', 1000, 1020}, {'D', 100, 110}, {'D', 120, 120}, {'D', 150, 152}, {'D', 154, 154},
    {'D', 155, 155},   {'D', 200, 202},   {'D', 210, 210}, {'D', 300, 302}, {'D', 310, 312}, {'D', 400, 400},
    {'D', 403, 403},   {'D', 450, 450},   {'D', 500, 500}, {'D', 501, 501}, {'D', 550, 550}, {'D', 551, 551},
    {'D', 600, 600},   {'D', 601, 601},   {'D', 650, 650}, {'D', 700, 700}, {'D', 800, 802}, {'D', 900, 920},
    {'D', 1000, 1020}, {'L', 0, 0},       {'L', 1, 1},     {'L', 2, 2},     {'P', 0, 0},     {'T', 1, 1},
};

}  // namespace

std::string Protocol_Key(char tag, int32_t number) {
  char digits[16];
  // Numbers below 1000 get three digits, so ('D', 5) gives "D005" and ('D', 150) gives "D150";
  // 1000 and up get four, so ('A', 1000) gives "A1000".
  std::snprintf(digits, sizeof digits, number < 1000 ? "%03d" : "%04d", static_cast<int>(number));
  return std::string(1, tag) + digits;
}

void Initialize_ProtocolTable() {
  // Replaces any earlier table, so keys set for a previous receiver are gone.
  ProtocolTable = std::make_unique<ProtocolDictionary>();
  for (const KeyRange& range : kBuiltInKeys)
    for (int32_t number = range.first; number <= range.last; ++number)
      ProtocolTable->SetValue(Protocol_Key(range.tag, number), false);
  // These three keys already exist from the ranges above, as false; this turns them on.
  for (const char* key : {"A000", "L000", "P000"}) ProtocolTable->SetValue(key, true);
}

std::optional<std::string> Fallback_Protocol_String(int32_t productId, int32_t softwareVersion) {
  for (const FallbackEntry& entry : fallbackTable())
    for (int32_t product : entry.products)
      if (product == productId && softwareVersion >= entry.fromVersion && softwareVersion <= entry.toVersion)
        return std::string(entry.protocols);
  return std::nullopt;
}

bool Initialize_Device_Protocol() {
  Initialize_ProtocolTable();
  std::optional<std::string> protocols = Fallback_Protocol_String(ProductID, SoftwareVersion);
  if (!protocols) {
    Show_Message("This GPS is not supported.  Product ID: " + std::to_string(ProductID));
    return true;
  }
  // Each key in a fallback string is exactly four characters, so a length that is not a multiple
  // of four would split one key across two.
  if (protocols->size() % 4 != 0) {
    Show_Message("Vesk internal error: invalid GPS protocol string.");
    return true;
  }
  for (std::size_t i = 0; i < protocols->size(); i += 4) {
    // For "L001A010…", i = 0 gives "L001" and i = 4 gives "A010". A key repeated in the string,
    // such as D100 in several entries, is simply set true again.
    const std::string key = protocols->substr(i, 4);
    // Only built-in keys may be switched on, so a key missing from kBuiltInKeys stops the whole
    // setup.
    if (!ProtocolTable->HasKey(key)) {
      Show_Message("Protocol " + key + " not found in protocol table.");
      return true;
    }
    ProtocolTable->SetValue(key, true);
  }
  // These four keys are turned on for every product found, whatever its fallback string lists.
  for (const char* key : {"A600", "A700", "D600", "D700"}) ProtocolTable->SetValue(key, true);
  return false;
}

}  // namespace vesk
