#pragma once
// The day's rental log: a CSV file in the working directory named after the
// local date at start, made with its header line when no entry of that name
// exists, then open for appending for the whole run.

#include <string>

#include "runtime/clock.h"
#include "runtime/text_file.h"

// "5-3-09_est.csv" for 5 March 2009 (with the date separator "-").
std::string RentalLogName(const runtime::LocalDateTime& date);

// Opens the log for the local date at this moment; raises runtime::EInOutError.
void OpenRentalLog(runtime::TTextFile& log);

// One rental as a log line, without its line end.
std::string RentalLogLine(const std::string& station, const std::string& client, const std::string& consumed);
