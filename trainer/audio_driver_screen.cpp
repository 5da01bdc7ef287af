#include "trainer/audio_driver_screen.h"

#include <vector>

#include "platform/platform.h"
#include "trainer/program_state.h"
#include "trainer/screen_text.h"

namespace tralindo {

namespace {

constexpr int32_t kWaitMs = 3000;

// Draws the panel and the numbered list of the drivers before "Null" (the
// no-sound driver, which stands last); prints every name up to and including
// "Null". Returns the listed names, numbered from 0.
std::vector<Text> DrawPanelAndList(const ProgramState& state, Canvas& canvas, Console& console) {
  canvas.SetDrawColour(1, 1, 1);
  canvas.FillRect(90, 70, 400, 600);
  canvas.SetDrawColour(255, 255, 155);
  canvas.FillRect(92, 72, 396, 596);
  canvas.SelectFont(state.resources.LargeFont.get());
  canvas.SetDrawColour(51, 51, 1);
  DrawTextCentered(canvas, u"Audio Drivers", 290, 110);
  canvas.SelectFont(state.resources.ButtonFont.get());

  std::vector<Text> listed;
  for (const Text& name : state.audio.AudioDriverNames) {
    if (name.empty()) continue;
    console.PrintLine(name);
    if (name == u"Null") break;
    const auto count = static_cast<int32_t>(listed.size());
    canvas.DrawTextAt(StringFromInt(count) + u" : " + name, 120,
                      static_cast<float>(145 + 25 * count));
    listed.push_back(name);
  }
  return listed;
}

// Switches to listed driver n and shows the outcome below the list.
void SwitchDriver(Canvas& canvas, AudioLayer& audio, const std::vector<Text>& listed, int32_t n) {
  const auto count = static_cast<int32_t>(listed.size());
  if (n >= 0 && n <= count - 1 && audio.SelectAudioDriver(listed[static_cast<size_t>(n)]) == 1) {
    canvas.DrawTextAt(u"Change Driver to: ", 120, static_cast<float>(25 * (count + 10)));
    canvas.DrawTextAt(StringFromInt(n) + u": " + listed[static_cast<size_t>(n)], 120,
                      static_cast<float>(25 * (count + 12)));
  } else {
    canvas.DrawTextAt(u"ERROR: No such Audio Driver " + StringFromInt(n), 120,
                      static_cast<float>(25 * (count + 10)));
  }
}

// Waits up to 3,000 ms for a typed character; 1 after the time-out. The
// characters typed before (among them the digit that opened the screen) are
// dropped first; their key presses stay counted.
//
// The character typed in the wait is the screen's answer: its key press is
// used up, so that the exercise screen does not act on the same key again
// (a digit would open this screen once more). Escape is left counted: it is
// the main loop's signal to end the program after the exercise.
int32_t WaitForTypedChar(Input& input, Clock& clock) {
  const int32_t deadline = ClockAdd(clock.MillisecondClock(), kWaitMs);
  while (input.NextTypedChar() != 0) {
  }
  int32_t c = 0;
  do {
    c = input.NextTypedChar();
    if (ClockIsPast(clock.MillisecondClock(), deadline)) {
      c = 1;  // a character that comes with the time-out is no answer
    } else if (c > 0 && c != key::kEscape) {
      input.TakeKeyPressOfLastChar();
    }
  } while (c <= 0);
  return c;
}

}  // namespace

int32_t AudioDriverScreen(ProgramState& state, Platform& platform, int32_t n) {
  for (;;) {
    const std::vector<Text> listed = DrawPanelAndList(state, platform.canvas, platform.console);
    SwitchDriver(platform.canvas, platform.audio, listed, n);
    platform.display.PresentFrame(-1);
    const int32_t c = WaitForTypedChar(platform.input, platform.clock);
    platform.console.PrintLine(u"Taste " + StringFromInt(c));
    const auto count = static_cast<int32_t>(listed.size());
    // A typed character picks driver c - 48; the codes accepted stop two short
    // of the listed count.
    if (c > 47 && c < count + 46) {
      n = c - 48;
    } else {
      return 0;
    }
  }
}

}  // namespace tralindo
