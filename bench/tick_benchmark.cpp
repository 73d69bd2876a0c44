// Run: scripts/with-xvfb.sh build/bench/kalvero_benchmarks
//
// The program is started in this process as the GUI tests start it: in a
// temporary program directory, on a simulated parallel port, with the main
// window shown and its timer stopped, so that each benchmark iteration is
// one tick called directly.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "components/application.h"
#include "port/portio.h"
#include "port/simulated_port.h"
#include "runtime/program_path.h"
#include "window/Unit1.h"
#include "window/Unit2.h"
#include "window/timetext.h"

namespace {

constexpr int kRemaining = 3;
constexpr int kOrdered = 5;
// A full day less a second: far more ticks than one refill period.
const char* kLongRental = "23:59:59";
constexpr int kTicksPerRefill = 10000;

SimulatedParallelPort port;

void PumpEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Every station running with a long rental, its line already on, and the
// port's trace emptied.
void RunAllTwelve() {
  for (int n = 0; n < Form1->ListView1->Count(); ++n) {
    TListItem* row = Form1->ListView1->Item(n);
    row->SetSubItem(kOrdered, kLongRental);
    row->SetSubItem(kRemaining, kLongRental);
    row->SetChecked(true);
  }
  Form1->Actualizar_Execute(Form1->Timer1);
  PumpEvents();
  port.ClearTrace();
}

void BM_TickAllTwelveRunning(benchmark::State& state) {
  RunAllTwelve();
  int ticks = 0;
  for (auto _ : state) {
    Form1->Actualizar_Execute(Form1->Timer1);
    if (++ticks == kTicksPerRefill) {
      state.PauseTiming();
      RunAllTwelve();
      ticks = 0;
      state.ResumeTiming();
    }
  }
  state.counters["data"] = port.Data();
  state.counters["control"] = port.Control();
}
BENCHMARK(BM_TickAllTwelveRunning);

void BM_TimeTextToMs(benchmark::State& state) {
  std::string text = "12:30:45";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(TimeTextToMs(text));
  }
}
BENCHMARK(BM_TimeTextToMs);

void BM_MsToTimeText(benchmark::State& state) {
  int32_t ms = 45045999;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ms);
    benchmark::DoNotOptimize(MsToTimeText(ms));
  }
}
BENCHMARK(BM_MsToTimeText);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/kalvero-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("kalvero_benchmarks: temporary program directory");
    return 1;
  }
  const std::string dir = pattern;
  const std::filesystem::path startDir = std::filesystem::current_path();
  runtime::SetProgramFilePathForTesting(dir + "/kalvero");
  portio::Install(&port);

  Application->Setup(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  Unit2Initialization();
  Unit1Initialization();
  Application->AddFinalizer(Unit1Finalization);
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Form1->Timer1->SetEnabled(false);
  Form1->Show();
  PumpEvents();

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const int status = Application->Finish();
  portio::Install(nullptr);
  std::filesystem::current_path(startDir);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
