// A program state ready to run an exercise on the fake platform: the screen
// fixture with the piano bank loaded, the tone queue made, the ten buttons in
// their slots (unlabelled, in the window's corner) and the console emptied.
#pragma once

#include <cstdint>

#include "support/screen_fixture.h"
#include "trainer/knopf_type.h"
#include "trainer/piano_bank.h"
#include "trainer/tone_queue.h"

namespace tralindo::testing {

struct ExerciseFixture : public ScreenFixture {
  void SetUp() override {
    ScreenFixture::SetUp();
    LoadPianoSounds(state, platform);
    InitToneQueue(state);
    for (const int32_t nr : {1, 2, 4, 10, 11, 12, 13, 14, 15, 16}) {
      state.Buttons[static_cast<size_t>(nr)] = KnopfType::Create(nr, 0, 0, u"", 0, 1);
    }
    fake.console.Clear();
  }
};

}  // namespace tralindo::testing
