#pragma once
// Local date and clock time of the machine.

#include <functional>

namespace runtime {

struct LocalDateTime {
  int Year;         // e.g. 2009
  int Month;        // 1..12
  int Day;          // 1..31
  int Hour;         // 0..23
  int Minute;       // 0..59
  int Second;       // 0..59
  int Millisecond;  // 0..999
};

// The system clock read in the local time zone.
LocalDateTime Now();

// Tests put a clock of their own in place of the system clock; an empty
// function puts the system clock back.
void SetClockForTesting(std::function<LocalDateTime()> clock);

}  // namespace runtime
