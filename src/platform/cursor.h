#pragma once

namespace vesk {

// The cursor shown over the whole application.
enum class MouseCursor { Standard, Wait };

void SetApplicationCursor(MouseCursor cursor);
MouseCursor ApplicationCursor();

}  // namespace vesk
