/*
 * Draws text centred on a point, or spread letter by letter across a fixed width, using the
 * canvas's measuring and drawing calls.
 */
#include "trainer/screen_text.h"

#include "platform/canvas.h"

namespace tralindo {

int32_t DrawTextCentered(Canvas& canvas, const Text& text, int32_t x, int32_t y) {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  canvas.GetDrawScale(scaleX, scaleY);
  // The halves are whole pixels, scaled by the draw scale. A width of 41 at scale 1, centred on x
  // 100, starts at 80.
  const int32_t halfWidth = canvas.MeasureTextWidth(text) / 2;
  const int32_t halfHeight = canvas.FontHeightPx() / 2;
  const auto left =
      static_cast<int32_t>(static_cast<float>(x) - static_cast<float>(halfWidth) * scaleX);
  const auto top =
      static_cast<int32_t>(static_cast<float>(y) - static_cast<float>(halfHeight) * scaleY);
  canvas.DrawTextAt(text, static_cast<float>(left), static_cast<float>(top));
  return 0;
}

int32_t DrawSpacedText(Canvas& canvas, const Text& text, float x, int32_t y, int32_t totalWidth) {
  const auto length = static_cast<int32_t>(text.size());
  if (length == 0) return 0;
  // The gap between letters; a single letter has none (it is drawn at x and
  // nothing follows it).
  float gap = 0.0f;
  if (length > 1) {
    // Shares the free width among the gaps. Three letters 30 pixels wide over 50 give gaps of 10.
    // A text wider than totalWidth gives a negative gap, so its letters overlap.
    gap = static_cast<float>(totalWidth - canvas.MeasureTextWidth(text)) /
          static_cast<float>(length - 1);
  }
  for (int32_t i = 1; i <= length; ++i) {
    const Text letter = MidString(text, i, 1);
    canvas.DrawTextAt(letter, x, static_cast<float>(y));
    x = x + static_cast<float>(canvas.MeasureTextWidth(letter));
    x = x + gap;
  }
  return 0;
}

}  // namespace tralindo
