// When to look whether an audio device is still there, and when to try to
// open it again after it was lost. A look is a cheap query, but not one for
// every frame; an open that fails may take a while and makes the library
// complain on standard error, so attempts are spaced out as well.
#pragma once

#include <cstdint>

namespace tralindo {

class DeviceWatch {
 public:
  static constexpr int32_t kCheckEveryMs = 500;
  static constexpr int32_t kRetryEveryMs = 1000;

  // True when a look at the device is due at `now` (the first one at once);
  // it then counts as done.
  bool CheckDue(int32_t now);
  // The device was found lost at `now`; the first attempt to reopen it is
  // due at once.
  void Lost(int32_t now);
  bool IsLost() const { return lost_; }
  // True while the device is lost and an attempt to reopen it is due at
  // `now`; the attempt then counts as made.
  bool RetryDue(int32_t now);
  // A device works again (opened afresh or reopened) at `now`.
  void Restored(int32_t now);

 private:
  bool checked_ = false;
  int32_t nextCheck_ = 0;
  bool lost_ = false;
  int32_t nextRetry_ = 0;
};

}  // namespace tralindo
