/*
 * Names, opens and formats the day's rental log. OpenRentalLog writes the header only when no file
 * of that name exists, then leaves the log open for appending. RentalLogLine builds each entry.
 */
#include "window/rental_log.h"

#include "runtime/date_text.h"
#include "runtime/file_exists.h"

namespace {
const char* kHeader = "TV,Cliente,Consumido";
}  // namespace

std::string RentalLogName(const runtime::LocalDateTime& date) { return runtime::ShortDateText(date) + "_est.csv"; }

void OpenRentalLog(runtime::TTextFile& log) {
  const std::string name = RentalLogName(runtime::Now());
  log.Assign(name);
  if (!runtime::FileExists(name)) {
    log.Rewrite();
    log.Write(kHeader);
    log.WriteLineEnd();
    log.Close();
  }
  // This runs in both cases, so a new log is closed after its header and reopened at its end.
  log.Append();
}

std::string RentalLogLine(const std::string& station, const std::string& client, const std::string& consumed) {
  return station + "," + client + "," + consumed;
}
