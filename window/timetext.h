#pragma once
// Time texts "hh:nn:ss" and the millisecond counts behind them.
//
// Clock times and durations of the station table are held as eight-character
// texts; arithmetic reads them into milliseconds since midnight, adds or
// subtracts, and writes the result back.

#include <cstdint>
#include <exception>
#include <string>

// Raised when a text is not a time. what() is the message shown to the
// operator.
class EConvertError : public std::exception {
 public:
  explicit EConvertError(std::string message);
  const char* what() const noexcept override;

 private:
  std::string message_;
};

// Reads a time text into milliseconds since midnight (0 to 86,399,999).
// Digit runs are the hour, minute, second and millisecond in that order;
// ":" and blanks only end a number; the first A/a or P/p marks AM or PM and
// ends the reading. Throws EConvertError with "Invalid Time format" on any
// other character, or with "h:m:s.ms is not a valid time specification" when
// a field is out of range.
int32_t TimeTextToMs(const std::string& text);

// Writes the magnitude of a count, modulo one day, as "hh:nn:ss", truncated
// to the whole second.
std::string MsToTimeText(int32_t ms);

// The local clock time as "hh:nn:ss", truncated to the whole second.
std::string CurrentTimeText();

// The time text of the sum of two time texts; wraps past midnight. The first
// text is read first, so its error wins.
std::string AddTimeTexts(const std::string& first, const std::string& second);
