// Run: scripts/with-xvfb.sh build/bench/kalvero_benchmarks
//
// One tick of the main window on the simulated port, measured two ways: the
// handler alone, and the whole tick, that is the handler and then all the
// toolkit work it sets off (re-measuring rows, repainting the shown window)
// drained inside the timed iteration. The whole tick is what a second of the
// running program costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_program.h"
#include "window/timetext.h"

namespace {

// Ticks between two refills of the rentals, well inside their length.
constexpr int kTicksPerRefill = 10000;

BenchProgram* program = nullptr;

// Ticks with every station running or with none. Every kTicksPerRefill ticks,
// outside the timing, the stations are set up afresh (rentals refilled, the
// port's trace emptied, the toolkit's work drained).
void Ticks(benchmark::State& state, bool allRunning, bool whole) {
  const auto setUp = [allRunning] { allRunning ? program->RunAllStations() : program->StopAllStations(); };
  setUp();
  int ticks = 0;
  for (auto _ : state) {
    program->Tick();
    if (whole) BenchProgram::Drain();
    if (++ticks == kTicksPerRefill) {
      state.PauseTiming();
      setUp();
      ticks = 0;
      state.ResumeTiming();
    }
  }
  state.counters["data"] = program->Port().Data();
  state.counters["control"] = program->Port().Control();
}

// Only the handler: what the toolkit does with its cell writes is left
// pending, and drained only at a refill, outside the timing.
void BM_TickHandlerOnlyAllTwelveRunning(benchmark::State& state) { Ticks(state, true, false); }
BENCHMARK(BM_TickHandlerOnlyAllTwelveRunning);

void BM_WholeTickAllTwelveRunning(benchmark::State& state) { Ticks(state, true, true); }
BENCHMARK(BM_WholeTickAllTwelveRunning);

void BM_WholeTickNoneRunning(benchmark::State& state) { Ticks(state, false, true); }
BENCHMARK(BM_WholeTickNoneRunning);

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
  BenchProgram started(&argc, &argv);
  program = &started;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
