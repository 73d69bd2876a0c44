/*
 * Checks that Now agrees with localtime for the current second, and that a test clock replaces the
 * system clock until an empty function is set.
 */
#include "runtime/clock.h"

#include <time.h>

#include <gtest/gtest.h>

namespace {

using runtime::LocalDateTime;

TEST(ClockTest, SystemClockGivesTheLocalDateAndTime) {
  // Read until the second does not change around Now(), then compare fields.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const time_t before = time(nullptr);
    const LocalDateTime now = runtime::Now();
    if (time(nullptr) != before) continue;
    tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(now.Year, local.tm_year + 1900);
    EXPECT_EQ(now.Month, local.tm_mon + 1);
    EXPECT_EQ(now.Day, local.tm_mday);
    EXPECT_EQ(now.Hour, local.tm_hour);
    EXPECT_EQ(now.Minute, local.tm_min);
    EXPECT_EQ(now.Second, local.tm_sec);
    EXPECT_GE(now.Millisecond, 0);
    EXPECT_LE(now.Millisecond, 999);
    return;
  }
  FAIL() << "the second kept changing";
}

TEST(ClockTest, TestClockReplacesTheSystemClockUntilReset) {
  runtime::SetClockForTesting([] { return LocalDateTime{2009, 3, 5, 23, 59, 58, 999}; });
  const LocalDateTime fixed = runtime::Now();
  EXPECT_EQ(fixed.Year, 2009);
  EXPECT_EQ(fixed.Month, 3);
  EXPECT_EQ(fixed.Day, 5);
  EXPECT_EQ(fixed.Millisecond, 999);
  // nullptr makes an empty std::function, which restores the system clock. Only the year is
  // compared, and it differs between the two reads only across a new year.
  runtime::SetClockForTesting(nullptr);
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(runtime::Now().Year, local.tm_year + 1900);
}

}  // namespace
