/*
 * Keeps the schedule of device checks and reopen attempts as wrap-safe clock deadlines.
 */
#include "platform/device_watch.h"

#include "platform/clock.h"

namespace tralindo {

bool DeviceWatch::CheckDue(int32_t now) {
  // Not due while nextCheck_ is later than now: after a check at 1000, 1499 gives false and 1500
  // true.
  if (checked_ && ClockIsPast(nextCheck_, now)) return false;
  checked_ = true;
  nextCheck_ = ClockAdd(now, kCheckEveryMs);
  return true;
}

void DeviceWatch::Lost(int32_t now) {
  lost_ = true;
  nextRetry_ = now;
}

bool DeviceWatch::RetryDue(int32_t now) {
  if (!lost_ || ClockIsPast(nextRetry_, now)) return false;
  nextRetry_ = ClockAdd(now, kRetryEveryMs);
  return true;
}

void DeviceWatch::Restored(int32_t now) {
  lost_ = false;
  checked_ = true;
  nextCheck_ = ClockAdd(now, kCheckEveryMs);
}

}  // namespace tralindo
