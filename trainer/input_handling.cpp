#include "trainer/input_handling.h"

#include "platform/platform.h"
#include "trainer/program_state.h"
#include "trainer/startup.h"

namespace tralindo {
int32_t HandleInput(ProgramState& state, Platform& platform) {
  if (platform.input.KeyHitCount(key::kF4) != 0) Quit(state, platform);
  if (platform.input.CloseRequested()) Quit(state, platform);
  return 0;
}
int32_t MouseInRect(Platform& platform, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t px = platform.input.PointerX();
  const int32_t py = platform.input.PointerY();
  return (px > x && px < x + w && py > y && py < y + h) ? 1 : 0;
}
}  // namespace tralindo
