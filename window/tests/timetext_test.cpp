/*
 * Checks the time-text conversions with table-driven tests. Each row feeds one input to
 * TimeTextToMs, MsToTimeText or AddTimeTexts and compares either the result or the EConvertError
 * message. ReadError turns a thrown error into a string, so rows that succeed and rows that fail
 * share one loop. A round-trip test writes every second of a day and reads it back. A fixture
 * installs a fixed local clock for CurrentTimeText and hands the hook nullptr in TearDown.
 */
#include "window/timetext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "runtime/clock.h"

namespace {

// A case either reads to `ms` or fails with `error`.
struct ReadCase {
  std::string text;
  // Expected count, compared only when error is null.
  int32_t ms;
  // Expected what() text, or null when the read must succeed.
  const char* error;
};

// Returns the error text, or "" when the text reads without one.
std::string ReadError(const std::string& text, int32_t* ms) {
  // Only EConvertError is caught here; any other exception escapes and gtest reports it as a
  // failure.
  try {
    *ms = TimeTextToMs(text);
    return "";
  } catch (const EConvertError& e) {
    return e.what();
  }
}

// Message for any character other than digits, ':', blanks and the AM/PM letters.
const char kBadFormat[] = "Invalid Time format";

TEST(TimeTextToMsTest, ReadsOrRejectsEachText) {
  const ReadCase cases[] = {
      {"00:00:00", 0, nullptr},
      {"", 0, nullptr},
      {"12:30:45", 45045000, nullptr},
      {"1:30", 5400000, nullptr},
      {"5", 18000000, nullptr},
      {"1:2:3", 3723000, nullptr},
      {" 1 : 30 ", 5400000, nullptr},
      {"1:30 PM", 48600000, nullptr},
      {"1:30pm", 48600000, nullptr},
      {"12:15 am", 900000, nullptr},
      {"12 PM", 43200000, nullptr},
      {"PM", 43200000, nullptr},
      {"abc", 0, nullptr},
      {"0:0:1:25", 1025, nullptr},
      {"1:30x", 0, kBadFormat},
      {"12.30", 0, kBadFormat},
      {"xyz", 0, kBadFormat},
      {"24:00:00", 0, "24:0:0.0 is not a valid time specification"},
      {"10:75", 0, "10:75:0.0 is not a valid time specification"},
      {"13 PM", 0, "25:0:0.0 is not a valid time specification"},
      {"65536", 0, "65536:0:0.0 is not a valid time specification"},
      {":30", 0, "30:0:0.0 is not a valid time specification"},
      // A digit or a bad character as the very last byte is still examined.
      {"12:30:4", 45004000, nullptr},
      {"1:x", 0, kBadFormat},
      // The letter ends the reading; what follows it is never looked at.
      {"1:30p7", 48600000, nullptr},
      // A bad character wins over an out-of-range number before it.
      {"99:x", 0, kBadFormat},
      // Bytes of a non-ASCII character, a tab and an embedded NUL are not
      // separators.
      {"1:30\xC3\xA9", 0, kBadFormat},
      {"1\t30", 0, kBadFormat},
      {std::string("1\0:30", 5), 0, kBadFormat},
      // A fifth number is read but has no effect.
      {"1:2:3:4:5", 3723004, nullptr},
      // Numbers beyond 32 bits stay out of range instead of wrapping to a
      // valid (here: zero) field.
      {"2147483647", 0, "2147483647:0:0.0 is not a valid time specification"},
      {"4294967296", 0, "4294967296:0:0.0 is not a valid time specification"},
      {"0:4294967296", 0, "0:4294967296:0.0 is not a valid time specification"},
      {"0:0:0:4294967296", 0,
       "0:0:0.4294967296 is not a valid time specification"},
      {"99999999999999999999999 PM", 0,
       "9223372036854775807:0:0.0 is not a valid time specification"},
  };
  for (const ReadCase& c : cases) {
    // Every expectation inside the loop reports which text was being read.
    SCOPED_TRACE("text \"" + c.text + "\"");
    // -1 can never be a valid result, so a read that leaves ms unwritten cannot match an expected
    // count.
    int32_t ms = -1;
    const std::string error = ReadError(c.text, &ms);
    if (c.error == nullptr) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(ms, c.ms);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Expected texts come from the magnitude modulo 86,400,000, truncated to the second; for example
// -14,400,000 becomes 14,400,000, which is 04:00:00.
TEST(MsToTimeTextTest, WritesMagnitudeWithinOneDayTruncated) {
  const struct {
    int32_t ms;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {999, "00:00:00"},
      {45045999, "12:30:45"},
      {86399999, "23:59:59"},
      {86400000, "00:00:00"},
      {90000000, "01:00:00"},
      {-1, "00:00:00"},
      {-999, "00:00:00"},
      {-1000, "00:00:01"},
      {-14400000, "04:00:00"},
      // 2,147,483,648 ms is 24 days and 20:31:23.648.
      {std::numeric_limits<int32_t>::min(), "20:31:23"},
      {std::numeric_limits<int32_t>::max(), "20:31:23"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MsToTimeText(c.ms), c.text) << "count " << c.ms;
  }
}

// When the first operand is bad, its error wins even if the second is also bad (the "x" + "25"
// row). Otherwise the second operand's error is reported (the "25" + "x" row).
TEST(AddTimeTextsTest, AddsOrFailsWithFirstOperandsError) {
  const struct {
    const char* first;
    const char* second;
    const char* text;
    const char* error;
  } cases[] = {
      {"01:30:00", "00:45:00", "02:15:00", nullptr},
      {"23:30:00", "01:00:00", "00:30:00", nullptr},
      {"12:00:00", "12:00:00", "00:00:00", nullptr},
      {"23:59:59", "23:59:59", "23:59:58", nullptr},
      {"00:10:00", "1:2:3", "01:12:03", nullptr},
      {"00:00:00", "", "00:00:00", nullptr},
      {"00:00:00", "0:0:0:99", "00:00:00", nullptr},
      {"00:10:00", "25", nullptr, "25:0:0.0 is not a valid time specification"},
      {"x", "25", nullptr, kBadFormat},
      {"25", "x", nullptr, "25:0:0.0 is not a valid time specification"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.second);
    if (c.error == nullptr) {
      EXPECT_EQ(AddTimeTexts(c.first, c.second), c.text);
    } else {
      try {
        AddTimeTexts(c.first, c.second);
        // Reached only if AddTimeTexts returned, which an error row must count as a failure.
        ADD_FAILURE() << "no error raised";
      } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    }
  }
}

// Walks all 86,400 seconds of a day; ASSERT stops at the first mismatch instead of reporting
// thousands.
TEST(TimeTextRoundTripTest, EveryEightCharacterTextWritesBackUnchanged) {
  for (int h = 0; h < 24; ++h) {
    for (int m = 0; m < 60; ++m) {
      for (int s = 0; s < 60; ++s) {
        char text[16];
        // Zero-padded exactly like MsToTimeText's output, so the two strings can be compared
        // directly.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
        ASSERT_EQ(MsToTimeText(TimeTextToMs(text)), text);
      }
    }
  }
}

class CurrentTimeTextTest : public ::testing::Test {
 protected:
  // Hands the clock hook nullptr after each test, undoing the fixed time SetClock installed.
  void TearDown() override { runtime::SetClockForTesting(nullptr); }

  static void SetClock(int hour, int minute, int second, int millisecond) {
    // The lambda copies the four values; the date is fixed and never read, since CurrentTimeText
    // uses only the time fields.
    runtime::SetClockForTesting([=] {
      return runtime::LocalDateTime{2009, 3, 5, hour, minute, second,
                                    millisecond};
    });
  }
};

TEST_F(CurrentTimeTextTest, ShowsLocalClockTruncatedToTheSecond) {
  // 999 ms checks truncation: the text must not round up to 13:05:10.
  SetClock(13, 5, 9, 999);
  EXPECT_EQ(CurrentTimeText(), "13:05:09");
  // The last millisecond of the day must stay 23:59:59, not roll over to 00:00:00.
  SetClock(23, 59, 59, 999);
  EXPECT_EQ(CurrentTimeText(), "23:59:59");
}

}  // namespace
