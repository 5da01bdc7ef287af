// The program's one window, which shows the canvas's back buffer.
#pragma once

#include <cstdint>

namespace tralindo {

class Display {
 public:
  virtual ~Display() = default;
  // Opens the window with a client area of width by height (depth 0:
  // windowed, not resizable), captioned with the application title; hertz is
  // the rate to which PresentFrame paces.
  virtual void OpenGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                            int32_t flags) = 0;
  // Shows the back buffer and paces the caller to the frame rate by sleeping.
  virtual void PresentFrame(int32_t sync) = 0;
};

}  // namespace tralindo
