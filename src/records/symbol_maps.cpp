#include "records/symbol_maps.h"

namespace vesk {

namespace {

// Symbol code of each symbol index.
constexpr uint16_t IndexToCode[16] = {18, 10, 8, 170, 7, 150, 0, 19, 177, 14, 178, 151, 179, 171, 156, 8196};
// The 1-byte codes can name the first 15 symbols of the list only.
constexpr uint16_t Code1IndexCount = 15;
constexpr uint16_t DefaultCode = 18;
constexpr uint16_t DefaultIndex = 0;

uint16_t CodeToIndex(uint16_t code) {
  for (uint16_t i = 0; i < 16; ++i)
    if (IndexToCode[i] == code) return i;
  return DefaultIndex;
}

}  // namespace

uint16_t MapSymbol(SymbolKind from, uint16_t value, SymbolKind to) {
  switch (to) {
    case SymbolKind::None:
      return 0;
    case SymbolKind::Code2:
      if (from == SymbolKind::None) return DefaultCode;
      if (from == SymbolKind::Index) return value < 16 ? IndexToCode[value] : DefaultCode;
      return value;
    case SymbolKind::Code1:
      if (from == SymbolKind::None) return DefaultCode;
      if (from == SymbolKind::Index) return value < Code1IndexCount ? IndexToCode[value] : DefaultCode;
      return value < 256 ? value : DefaultCode;
    case SymbolKind::Index:
      if (from == SymbolKind::None) return DefaultIndex;
      if (from == SymbolKind::Index) return value;
      return CodeToIndex(value);
  }
  return 0;
}

}  // namespace vesk
