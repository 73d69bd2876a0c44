// The system clock after January 2038, when a count of seconds since 1970 no
// longer fits 32 bits. The test runs under faketime, which starts the clock
// at 5 March 2040 10:15:30 local time (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "runtime/clock.h"
#include "runtime/date_text.h"

namespace {

TEST(ClockAfter2038Test, NowReadsTheDateAndTimeOfTheClock) {
  const runtime::LocalDateTime now = runtime::Now();
  EXPECT_EQ(now.Year, 2040);
  EXPECT_EQ(now.Month, 3);
  EXPECT_EQ(now.Day, 5);
  EXPECT_EQ(now.Hour, 10);
  EXPECT_EQ(now.Minute, 15);
}

TEST(ClockAfter2038Test, TheDateTextOfTheLogNameHasTheYear) {
  runtime::SetDateSeparator('-');
  EXPECT_EQ(runtime::ShortDateText(runtime::Now()), "5-3-40");
}

}  // namespace
