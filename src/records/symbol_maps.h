#pragma once
// The three symbol numberings of the waypoint types: 2-byte symbol codes,
// 1-byte symbol codes (D101) and indexes into a list of 16 symbols (D103,
// D107), and the maps between them.
#include <cstdint>
#include <string_view>

namespace vesk {

// How a waypoint type holds its symbol.
enum class SymbolKind { None, Code1, Index, Code2 };

// The symbol kind of the selected waypoint layout, whose code is given.
SymbolKind SelectedSymbolKind(std::string_view code);

// A symbol value of one kind as the value of another kind.
uint16_t MapSymbol(SymbolKind from, uint16_t value, SymbolKind to);

}  // namespace vesk
