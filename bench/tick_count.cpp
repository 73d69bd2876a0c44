// Runs a given number of whole ticks and ends, for counting instructions:
//   scripts/with-xvfb.sh valgrind --tool=callgrind build/bench/kalvero_tick_count 200 running
// Two runs with different counts give the instructions of one tick, start and
// end cancelled out: (Ir of the longer run - Ir of the shorter) / (difference
// in ticks).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_program.h"

int main(int argc, char** argv) {
  BenchProgram program(&argc, &argv);
  const bool usage = argc != 3 || (std::strcmp(argv[2], "running") != 0 && std::strcmp(argv[2], "idle") != 0);
  const long ticks = usage ? 0 : std::strtol(argv[1], nullptr, 10);
  if (usage || ticks < 0) {
    std::fprintf(stderr, "usage: kalvero_tick_count TICKS running|idle\n");
    return 2;
  }
  if (std::strcmp(argv[2], "running") == 0) {
    program.RunAllStations();
  } else {
    program.StopAllStations();
  }
  for (long n = 0; n < ticks; ++n) {
    program.Tick();
    BenchProgram::Drain();
    program.Port().ClearTrace();
  }
  return 0;
}
