/*
 * Runs each test in a fresh directory made by mkdtemp, with the program's file path, clock and
 * parallel port pointed at the fixture's own directory, now_ and port. TearDown undoes these hooks
 * in the reverse order and then removes the directory. Start runs the start steps, Unit2 before
 * Unit1, then creates both forms. End clears started_ so that TearDown does not end the program a
 * second time.
 */
#include "window/tests/support/program_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/application.h"
#include "port/portio.h"
#include "runtime/program_path.h"
#include "window/rental_log.h"

// The pattern must be a writable array because mkdtemp fills in the XXXXXX in place. The working
// directory is saved so that TearDown can restore it if a test changes it.
void ProgramTest::SetUp() {
  char pattern[] = "/tmp/kalvero-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  startDir_ = std::filesystem::current_path().string();
  runtime::SetProgramFilePathForTesting(dir_ + "/kalvero");
  // The lambda returns now_ on every call, so a SetClock or SetTime call after Start changes what
  // the program reads next.
  runtime::SetClockForTesting([this] { return now_; });
  portio::Install(&port);
}

void ProgramTest::TearDown() {
  // Ends the program only when a test started it and did not end it itself.
  if (started_) End();
  Application->ResetForTesting();
  portio::Install(nullptr);
  runtime::SetClockForTesting({});
  runtime::SetProgramFilePathForTesting(std::nullopt);
  std::filesystem::current_path(startDir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void ProgramTest::Start(bool keepTimer) {
  Unit2Initialization();
  Unit1Initialization();
  // started_ is set once the finalizer is registered, so TearDown ends the program even when a
  // later step fails.
  Application->AddFinalizer(Unit1Finalization);
  started_ = true;
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  // With the timer stopped, only an explicit Tick advances the rows; the pump lets the window show
  // and draw.
  if (!keepTimer) Form1->Timer1->SetEnabled(false);
  Form1->Show();
  gui::Pump();
}

int ProgramTest::End() {
  started_ = false;
  // started_ is cleared before Finish, so TearDown never calls End again for this run.
  const int status = Application->Finish();
  Form1 = nullptr;
  Form2 = nullptr;
  return status;
}

void ProgramTest::SetClock(int year, int month, int day, int hour, int minute, int second) {
  now_ = {year, month, day, hour, minute, second, 0};
}

// Keeps the date and changes only the time of day.
void ProgramTest::SetTime(int hour, int minute, int second) {
  now_.Hour = hour;
  now_.Minute = minute;
  now_.Second = second;
}

// The name follows now_, so it changes with SetClock.
std::string ProgramTest::LogName() const { return RentalLogName(now_); }

// A file that cannot be opened yields an empty string.
std::string ProgramTest::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ProgramTest::WriteFile(const std::string& name, const std::string& bytes) const {
  // The temporary stream replaces any existing content and closes at the end of the statement.
  std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

void ProgramTest::SelectStation(int station) { gui::ClickRow(List(), station); }

// Each field is cleared before typing, so it holds exactly the given text; Enter in the duration
// field submits the rental.
void ProgramTest::EnterRental(const std::string& client, const std::string& duration) {
  gui::ClearEntry(ClientField());
  gui::TypeText(ClientField(), client);
  gui::ClearEntry(DurationField());
  gui::TypeText(DurationField(), duration);
  gui::PressKey(DurationField(), GDK_Return);
}

// Calls the timer's handler directly with Timer1 as the sender, as the timer itself would.
void ProgramTest::Tick() { Form1->Actualizar_Execute(Form1->Timer1); }
