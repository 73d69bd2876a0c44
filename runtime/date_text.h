#pragma once
// Short date texts: day, month and two-digit year joined by the process's
// date separator, day and month without leading zeros (5-3-09).

#include <string>

#include "runtime/clock.h"

namespace runtime {

// The process-wide separator of date texts.
char DateSeparator();
void SetDateSeparator(char separator);

std::string ShortDateText(const LocalDateTime& date);

}  // namespace runtime
