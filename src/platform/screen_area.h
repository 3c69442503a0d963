#pragma once
// The main screen's available area (the screen less the desktop's panels),
// read anew on every call, with a seam for tests.
#include <cstdint>
#include <optional>

namespace vesk {

struct ScreenArea {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct Offset {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const Offset&) const = default;
};

// How far a window's frame must move to lie inside the area. A frame that
// cannot fit keeps its top left corner inside, so the title bar stays
// reachable. An empty area asks for no move.
Offset ShiftIntoArea(const ScreenArea& frame, const ScreenArea& area);

// The primary screen's available geometry; all zero when there is no screen.
ScreenArea AvailableScreenArea();
// Replaces the screen's answer until reset with nothing.
void SetScreenAreaForTesting(std::optional<ScreenArea> area);

}  // namespace vesk
