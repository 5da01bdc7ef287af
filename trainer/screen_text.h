// Text on the screen: centred on a point, or spread letter by letter over a
// width. The buttons, the note window, the quality label, the driver screen
// and the title word draw their text through these.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tralindo {
class Canvas;

// Draws the text centred on (x, y) in the current font and colour.
int32_t DrawTextCentered(Canvas& canvas, const Text& text, int32_t x, int32_t y);
// Spreads the text letter by letter over totalWidth pixels from x.
int32_t DrawSpacedText(Canvas& canvas, const Text& text, float x, int32_t y, int32_t totalWidth);
}  // namespace tralindo
