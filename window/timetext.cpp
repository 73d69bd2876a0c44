/*
 * Converts between time texts and millisecond counts since midnight, and builds addition and the
 * current clock time on top of that. TimeTextToMs scans the text once and collects digit runs into
 * up to four 64-bit fields that saturate instead of wrapping. It stops at an AM/PM letter, adjusts
 * the hour, range-checks every field and only then narrows to 32 bits. MsToTimeText takes the
 * magnitude modulo one day and drops the milliseconds. AddTimeTexts and CurrentTimeText both pass
 * their counts through it, so any wrap past midnight happens there.
 */
#include "window/timetext.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "runtime/clock.h"

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// Field values are kept exact in 64 bits and stick at this ceiling instead of
// wrapping, so an oversized number can never pass the range test.
constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max();

// Only the hour, minute, second and millisecond count; a fifth number and
// any after it are read and dropped.
constexpr int kFieldCount = 4;

enum class DayHalf { kNone, kAm, kPm };

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The bound is tested before multiplying, so value * 10 + digit can never overflow. Once the value
// is saturated, every later digit keeps it at kSaturated.
int64_t AppendDigit(int64_t value, int digit) {
  if (value > (kSaturated - digit) / 10) return kSaturated;
  return value * 10 + digit;
}

// A saturated hour stays saturated, so "99999999999999999999999 PM" reports 9223372036854775807 as
// its hour.
int64_t AddHalfDay(int64_t hour) {
  return hour > kSaturated - 12 ? kSaturated : hour + 12;
}

// The fields are printed as they were read after the AM/PM adjustment, so "13 PM" reports
// "25:0:0.0".
[[noreturn]] void ThrowRangeError(int64_t hour, int64_t minute, int64_t second,
                                  int64_t millisecond) {
  char message[160];
  std::snprintf(message, sizeof message,
                "%lld:%lld:%lld.%lld is not a valid time specification",
                static_cast<long long>(hour), static_cast<long long>(minute),
                static_cast<long long>(second),
                static_cast<long long>(millisecond));
  throw EConvertError(message);
}

}  // namespace

EConvertError::EConvertError(std::string message)
    : message_(std::move(message)) {}

const char* EConvertError::what() const noexcept { return message_.c_str(); }

int32_t TimeTextToMs(const std::string& text) {
  int64_t fields[kFieldCount] = {0, 0, 0, 0};
  int numbers_read = 0;
  DayHalf day_half = DayHalf::kNone;

  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (IsDigit(c)) {
      int64_t value = 0;
      while (pos < text.size() &&
             IsDigit(static_cast<unsigned char>(text[pos]))) {
        value = AppendDigit(value, text[pos] - '0');
        ++pos;
      }
      if (numbers_read < kFieldCount) fields[numbers_read] = value;
      ++numbers_read;
      continue;
    }
    if (c == 'A' || c == 'a') {
      day_half = DayHalf::kAm;
      // Nothing after the letter is examined, so "1:30p7" reads as 1:30 PM.
      break;
    }
    if (c == 'P' || c == 'p') {
      day_half = DayHalf::kPm;
      break;
    }
    // A character is tested before any range check, so "99:x" raises the format error rather than
    // the range error.
    if (c != ':' && c != ' ') throw EConvertError("Invalid Time format");
    ++pos;
  }

  int64_t hour = fields[0];
  const int64_t minute = fields[1];
  const int64_t second = fields[2];
  const int64_t millisecond = fields[3];

  // 12 PM stays 12 and 12 AM becomes 0. A letter alone leaves hour 0, so "PM" reads as noon and
  // "abc" as midnight.
  if (day_half == DayHalf::kPm && hour != 12) hour = AddHalfDay(hour);
  if (day_half == DayHalf::kAm && hour == 12) hour = 0;

  // Only digits are ever read, so fields cannot be negative and only upper bounds need checking.
  if (hour > 23 || minute > 59 || second > 59 || millisecond > 999) {
    ThrowRangeError(hour, minute, second, millisecond);
  }
  // The largest passing value is 23*3,600,000 + 59*60,000 + 59*1,000 + 999 = 86,399,999, which
  // fits in 32 bits.
  return static_cast<int32_t>(hour * kMsPerHour + minute * kMsPerMinute +
                              second * kMsPerSecond + millisecond);
}

std::string MsToTimeText(int32_t ms) {
  // Widen first: the magnitude of the most negative count does not fit in
  // 32 bits.
  int64_t magnitude = ms;
  if (magnitude < 0) magnitude = -magnitude;
  // For example, 90,000,000 leaves 3,600,000, which prints 01:00:00. A count of -1,000 becomes
  // 1,000 and prints 00:00:01, not 23:59:59.
  const int64_t rest = magnitude % kMsPerDay;

  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d",
                static_cast<int>(rest / kMsPerHour),
                static_cast<int>(rest % kMsPerHour / kMsPerMinute),
                static_cast<int>(rest % kMsPerMinute / kMsPerSecond));
  return text;
}

std::string CurrentTimeText() {
  const runtime::LocalDateTime now = runtime::Now();
  // The milliseconds are added here but MsToTimeText drops them again, so 13:05:09.999 shows as
  // 13:05:09.
  const int64_t since_midnight =
      now.Hour * kMsPerHour + now.Minute * kMsPerMinute +
      now.Second * kMsPerSecond + now.Millisecond;
  return MsToTimeText(static_cast<int32_t>(since_midnight));
}

std::string AddTimeTexts(const std::string& first, const std::string& second) {
  const int32_t a = TimeTextToMs(first);
  const int32_t b = TimeTextToMs(second);
  // Both lie within one day, so the sum fits the 32-bit count.
  return MsToTimeText(a + b);
}
