// Paces the program's turns to the window's frame rate. A turn's wait lasts
// until the frame is due (1000 / hertz ms after the previous one) and hands
// every event that arrives meanwhile to the caller as it comes, so input is
// taken while the window system still holds the state it was made in (a
// key's mapping, for instance). It never spins: one wake-up a frame when
// nothing happens, the wait ending at the due time rounded up to the next
// millisecond. A caller that falls more than a frame behind starts a fresh
// schedule.
#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace tralindo {

class SdlFramePacer {
 public:
  // A reading of milliseconds since SDL started.
  using MillisecondTicks = uint64_t (*)();

  // Null ticks: SDL's own clock.
  explicit SdlFramePacer(MillisecondTicks ticks = nullptr);

  // The rate to pace to; rates of 0 or less mean 60.
  void SetRate(int32_t hertz);
  // The schedule starts now: the first frame is due a period later.
  void StartSchedule() { nextFrameMs_ = Now(); }
  // Waits for the next frame's due time, handing each event that arrives to
  // `handle`. False when the turn was already late and did not wait (no
  // event was taken then).
  bool WaitForFrame(const std::function<void(const SDL_Event&)>& handle);
  // Keeps the pace where SDL does not run: sleeps one period.
  void SleepOnePeriod() const;

  double PeriodMs() const { return 1000.0 / hertz_; }
  double Now() const { return static_cast<double>(ticks_()); }

 private:
  MillisecondTicks ticks_;
  int32_t hertz_ = 60;
  double nextFrameMs_ = 0;  // due time of the next frame, in ticks
};

}  // namespace tralindo
