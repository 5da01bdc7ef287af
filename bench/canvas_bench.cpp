// Time of the drawing work of one exercise-screen redraw on the software
// canvas, and what five redraws a second cost of one core.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/embedded_archive.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/stream_layer.h"

using namespace tralindo;

namespace {

// Runs the work once untimed, then times `runs` calls in one stretch and returns the mean in
// microseconds: for example, 500 runs taking 1,000 us in all give 2.0 us.
double MicrosecondsPerRun(const std::function<void()>& work, int runs) {
  work();  // warm the glyph caches
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) work();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() / runs;
}

// Builds a w by h picture with alpha in the top byte: 255 when opaque, otherwise i * 7 mod 256, so
// pixel 40 gets 280 mod 256 = 24; the low 24 colour bits vary from pixel to pixel with the index.
std::shared_ptr<Image> Picture(int w, int h, bool translucent) {
  // The width is widened to size_t before the multiply, so the pixel count is computed in size_t
  // rather than int.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t a = translucent ? static_cast<uint32_t>(i * 7 % 256) : 255u;
    px[i] = (a << 24) | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
  }
  return std::make_shared<Image>(w, h, std::move(px));
}

}  // namespace

int main() {
  StreamLayer streams;
  // The URLs below name RB5.ZIP, which resolves through this registration of the embedded archive.
  streams.RegisterIncbin(u"RB5.ZIP", EmbeddedArchiveData(), EmbeddedArchiveSize());
  const auto small = LoadFontFromUrl(streams, u"ZIP::Incbin::RB5.ZIP//arial.ttf", 12, 0);
  const auto button = LoadFontFromUrl(streams, u"ZIP::Incbin::RB5.ZIP//arial.ttf", 20, 0);
  const auto title = LoadFontFromUrl(streams, u"ZIP::Incbin::RB5.ZIP//trebuc.ttf", 44, 0);
  // If any of the three fonts is missing, the program exits with status 1 before anything is
  // timed.
  if (!small || !button || !title) {
    std::printf("fonts not found in the embedded archive\n");
    return 1;
  }
  const auto background = Picture(626, 600, false);
  const auto titleImage = Picture(400, 60, true);
  const auto buttonImage = Picture(126, 69, true);

  Canvas canvas;
  canvas.SetClearColour(109, 184, 203);
  canvas.SetBlendMode(3);

  // Cheap steps get more runs than the large picture, so each measurement covers a similar spread
  // of calls.
  const double clear = MicrosecondsPerRun([&] { canvas.ClearBackBuffer(); }, 500);
  const double image =
      MicrosecondsPerRun([&] { canvas.DrawImageAt(background.get(), 17, 127, 0); }, 300);
  // Both colour changes fall inside the timed work, and the reset to white leaves each run
  // starting from the same draw colour.
  const double tinted = MicrosecondsPerRun(
      [&] {
        canvas.SetDrawColour(200, 200, 200);
        canvas.DrawImageAt(buttonImage.get(), 100, 100, 0);
        canvas.SetDrawColour(255, 255, 255);
      },
      3000);
  // Selecting the font is part of each timed run, as it is in a redraw.
  const double text = MicrosecondsPerRun(
      [&] {
        canvas.SelectFont(button.get());
        canvas.DrawTextAt(u"Audio Drivers", 120, 145);
      },
      3000);

  // One redraw: header, frequency window, note window, strip and ten buttons.
  auto redraw = [&] {
    canvas.ClearBackBuffer();
    canvas.SetDrawColour(255, 255, 255);
    canvas.DrawImageAt(background.get(), 17, 127, 0);
    canvas.DrawImageAt(titleImage.get(), 10, 10, 0);
    canvas.SelectFont(title.get());
    canvas.SetDrawColour(32, 102, 120);
    canvas.DrawTextAt(u"Rudivarizururi", 10, 72);
    canvas.FillRect(22, 182, 296, 396);
    canvas.SetDrawColour(199, 199, 199);
    for (int i = 0; i <= 18; ++i) canvas.FillRect(35, 470 - 10 * i, 270, 1);
    for (int i = 0; i <= 16; ++i) canvas.FillRect(40 + 16 * i, 285, 1, 190);
    canvas.SetDrawColour(1, 1, 1);
    canvas.SelectFont(small.get());
    for (int i = 0; i < 9; ++i) canvas.DrawTextAt(u"+1.5", 40, 293 + 20 * i);
    canvas.FillOval(244, 369, 32, 22);
    // 18 values of i by 3 of b give 54 short segments, each 8 px wide and falling 1 px.
    for (int i = 2; i < 20; ++i)
      for (int b = 378; b <= 380; ++b)
        canvas.DrawLineSegment(35 + 10 * i, b - i, 43 + 10 * i, b - i - 1, 1);
    for (int i = 0; i <= 10; ++i) canvas.FillRect(40 + 25 * i, 190, 23, 33);
    canvas.FillRect(20, 625, 600, 120);
    for (int i = 0; i <= 13; ++i) canvas.FillOval(50 + 38 * i, 720 - 7 * i, 23, 15);
    for (int k = 0; k <= 36; ++k) canvas.DrawLineSegment(30 + 16 * k, 598, 30 + 16 * k, 613, 1);
    for (int k = 0; k < 22; ++k) canvas.DrawTextAt(u"c'", 30 + 16 * k, 620);
    canvas.SelectFont(button.get());
    // The buttons sit in two columns of five: b = 3 lands at x = 470, y = 202.
    for (int b = 0; b < 10; ++b) {
      canvas.SetDrawColour(255, 255, 255);
      canvas.DrawImageAt(buttonImage.get(), 340 + 130 * (b % 2), 130 + 72 * (b / 2), 0);
      canvas.SetDrawColour(1, 1, 1);
      canvas.DrawTextAt(u"Quinte", 370 + 130 * (b % 2), 150 + 72 * (b / 2));
    }
  };
  const double frame = MicrosecondsPerRun(redraw, 200);

  std::printf("clear the buffer              %8.1f us\n", clear);
  std::printf("opaque 626x600 image          %8.1f us\n", image);
  std::printf("tinted translucent 126x69     %8.1f us\n", tinted);
  std::printf("13 letters at 20 px           %8.1f us\n", text);
  std::printf("one exercise-screen redraw    %8.1f us\n", frame);
  // The mean redraw cost is scaled to five per second as a share of one second: 2,000 us times 5
  // is 10,000 us, which is 1 % of a core.
  std::printf("five redraws a second         %8.2f %% of a core\n", frame * 5 / 1e6 * 100);
  return 0;
}
