/*
 * Maps symbol values between kinds through one table from index to 2-byte code, and searches that
 * table to map back. Values that cannot be mapped become code 18 or index 0, which are the same
 * symbol.
 */
#include "records/symbol_maps.h"

namespace vesk {

namespace {

// Symbol code of each symbol index.
constexpr uint16_t kIndexToCode[16] = {18, 10, 8, 170, 7, 150, 0, 19, 177, 14, 178, 151, 179, 171, 156, 8196};
// The 1-byte codes can name the first 15 symbols of the list only.
constexpr uint16_t kCode1IndexCount = 15;
constexpr uint16_t kDefaultCode = 18;
constexpr uint16_t kDefaultIndex = 0;

uint16_t codeToIndex(uint16_t code) {
  for (uint16_t i = 0; i < 16; ++i)
    if (kIndexToCode[i] == code) return i;
  return kDefaultIndex;
}

}  // namespace

uint16_t MapSymbol(SymbolKind from, uint16_t value, SymbolKind to) {
  switch (to) {
    case SymbolKind::None:
      return 0;
    case SymbolKind::Code2:
      if (from == SymbolKind::None) return kDefaultCode;
      // For example, index 3 gives code 170, and any index from 16 up gives 18.
      if (from == SymbolKind::Index) return value < 16 ? kIndexToCode[value] : kDefaultCode;
      return value;
    case SymbolKind::Code1:
      if (from == SymbolKind::None) return kDefaultCode;
      // Index 15's code, 8196, does not fit in one byte, so it gives 18.
      if (from == SymbolKind::Index) return value < kCode1IndexCount ? kIndexToCode[value] : kDefaultCode;
      // A 2-byte code of 256 or more becomes 18.
      return value < 256 ? value : kDefaultCode;
    case SymbolKind::Index:
      if (from == SymbolKind::None) return kDefaultIndex;
      if (from == SymbolKind::Index) return value;
      // Code 170 gives index 3; a code not in the table gives index 0.
      return codeToIndex(value);
  }
  // Reached only when to holds a value outside the four enumerators.
  return 0;
}

}  // namespace vesk
