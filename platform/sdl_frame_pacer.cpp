#include "platform/sdl_frame_pacer.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace tralindo {

SdlFramePacer::SdlFramePacer(MillisecondTicks ticks)
    : ticks_(ticks != nullptr ? ticks : &SDL_GetTicks64) {}

void SdlFramePacer::SetRate(int32_t hertz) { hertz_ = hertz > 0 ? hertz : 60; }

void SdlFramePacer::SleepOnePeriod() const {
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(PeriodMs() * 1000)));
}

bool SdlFramePacer::WaitForFrame(const std::function<void(const SDL_Event&)>& handle) {
  const double period = PeriodMs();
  const double now = Now();
  nextFrameMs_ += period;
  if (nextFrameMs_ < now - period) nextFrameMs_ = now;  // far behind: start afresh
  // It sleeps until the frame is due, waking for each event that arrives
  // meanwhile. A turn that is already late does not wait.
  bool waited = false;
  for (;;) {
    const double wait = nextFrameMs_ - Now();
    if (wait <= 0.0) break;
    waited = true;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait))) == 0) break;
    handle(event);
  }
  return waited;
}

}  // namespace tralindo
