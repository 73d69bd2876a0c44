/*
 * Gives the local date and time, either from the realtime clock or from a function that a test
 * installs. ClockOverride keeps that function in a function-local static that Now and
 * SetClockForTesting share, and Now falls back to SystemNow while it is empty.
 */
#include "runtime/clock.h"

#include <sys/time.h>
#include <time.h>

#include <utility>

namespace runtime {
namespace {

std::function<LocalDateTime()>& ClockOverride() {
  static std::function<LocalDateTime()> clock;
  return clock;
}

LocalDateTime SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalDateTime result{};
  result.Year = local.tm_year + 1900;
  result.Month = local.tm_mon + 1;
  result.Day = local.tm_mday;
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  // A leap second (tm_sec 60) is shown as the last second of the minute.
  result.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // tv_nsec is always below 1000000000, so dividing by 1000000 keeps the result in 0..999.
  result.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return result;
}

}  // namespace

LocalDateTime Now() {
  const auto& clock = ClockOverride();
  return clock ? clock() : SystemNow();
}

void SetClockForTesting(std::function<LocalDateTime()> clock) {
  ClockOverride() = std::move(clock);
}

}  // namespace runtime
