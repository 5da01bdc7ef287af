// The input translator on its own, handed SDL events directly: a case that
// needs a key's events split between two looks at SDL's queue, which the
// window's tests cannot arrange.
#include "platform/sdl_input_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace tralindo {
namespace {

SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
  return event;
}

// A key's text can come with a later look at the events than its press; a
// query of the key between the two has taken the press, so the character has
// none left to take, and a later press of the same key is not taken for it.
TEST(SdlInputTranslatorTest, ATextAfterItsPressWasAskedForTakesNoLaterPress) {
  SdlInputTranslator input;
  input.Handle(KeyDown(SDL_SCANCODE_0, SDLK_0));
  EXPECT_EQ(input.KeyHitCount(48), 1);
  input.Handle(Text("0"));
  input.Handle(KeyDown(SDL_SCANCODE_0, SDLK_0));  // pressed again, its text still to come
  EXPECT_EQ(input.NextTypedChar(), '0');
  input.TakeKeyPressOfLastChar();
  EXPECT_EQ(input.KeyHitCount(48), 1);
}

}  // namespace
}  // namespace tralindo
