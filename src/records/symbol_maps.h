#pragma once
// The three symbol numberings of the waypoint types: 2-byte symbol codes,
// 1-byte symbol codes (D101) and indexes into a list of 16 symbols (D103,
// D107), and the maps between them.
#include <cstdint>

#include "records/record_layouts.h"

namespace vesk {

// A symbol value of one kind as the value of another kind.
uint16_t MapSymbol(SymbolKind from, uint16_t value, SymbolKind to);

}  // namespace vesk
