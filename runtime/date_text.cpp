/*
 * Formats short dates with one process-wide separator, which is '/' until SetDateSeparator changes
 * it.
 */
#include "runtime/date_text.h"

#include <cstdio>

namespace runtime {
namespace {
char separator = '/';
}  // namespace

char DateSeparator() { return separator; }

void SetDateSeparator(char s) { separator = s; }

std::string ShortDateText(const LocalDateTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%c%d%c%02d", date.Day, separator, date.Month, separator,
                ((date.Year % 100) + 100) % 100);
  return text;
}

}  // namespace runtime
