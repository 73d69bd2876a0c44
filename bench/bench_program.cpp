/*
 * Starts the program inside a benchmark process and drives its main window's tick by hand. The
 * constructor makes a temporary program directory, points the program path at it, installs the
 * simulated port, runs the unit initializations and creates both windows with the timer stopped.
 * The destructor ends the application and then undoes the set-up. The station helpers put every
 * row into one state and settle it before any ticks are measured.
 */
#include "bench/bench_program.h"

#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "components/application.h"
#include "port/portio.h"
#include "runtime/program_path.h"
#include "window/Unit1.h"
#include "window/Unit2.h"
#include "window/station_cells.h"

namespace {

// A full day less a second: far more ticks than any benchmark run makes.
const char* kLongRental = "23:59:59";

}  // namespace

BenchProgram::BenchProgram(int* argc, char*** argv) {
  // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable array and
  // not a string literal.
  char pattern[] = "/tmp/kalvero-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("kalvero benchmark: temporary program directory");
    std::exit(1);
  }
  dir_ = pattern;
  // Kept so that the destructor can return to it before it removes the temporary directory.
  startDir_ = std::filesystem::current_path().string();
  runtime::SetProgramFilePathForTesting(dir_ + "/kalvero");
  portio::Install(&port_);

  Application->Setup(argc, argv);
  Unit2Initialization();
  Unit1Initialization();
  Application->AddFinalizer(Unit1Finalization);
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  // With the timer off, draining the event loop never runs a tick of its own, so the only ticks
  // are the ones Tick makes.
  Form1->Timer1->SetEnabled(false);
  Form1->Show();
  Drain();
}

BenchProgram::~BenchProgram() {
  Application->Finish();
  portio::Install(nullptr);
  std::filesystem::current_path(startDir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void BenchProgram::RunAllStations() {
  for (int n = 0; n < Form1->ListView1->Count(); ++n) {
    TListItem* row = Form1->ListView1->Item(n);
    row->SetSubItem(kOrdered, kLongRental);
    row->SetSubItem(kRemaining, kLongRental);
    row->SetChecked(true);
  }
  // One tick lets the handler act on the newly set rows before the trace is emptied, so measured
  // ticks start from the settled state.
  Tick();
  Drain();
  port_.ClearTrace();
}

void BenchProgram::StopAllStations() {
  for (int n = 0; n < Form1->ListView1->Count(); ++n) Form1->ListView1->Item(n)->SetChecked(false);
  Tick();
  Drain();
  port_.ClearTrace();
}

void BenchProgram::Tick() { Form1->Actualizar_Execute(Form1->Timer1); }

void BenchProgram::Drain() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_window_process_all_updates();
  // Waits until the X server has taken every request, so that each tick's
  // drawing is done before the next tick starts.
  gdk_flush();
}
