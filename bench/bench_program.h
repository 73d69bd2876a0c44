#pragma once
// The program started inside a benchmark process as the GUI tests start it:
// in a temporary program directory, on an in-memory simulated parallel port,
// with the main window realised and shown and its timer stopped, so that a
// tick is called directly.

#include "port/simulated_port.h"

class BenchProgram {
 public:
  // Connects to the display (GTK takes its own options out of argv) and
  // creates the windows. Ends the process with status 1 when the program
  // directory cannot be made.
  BenchProgram(int* argc, char*** argv);
  ~BenchProgram();
  BenchProgram(const BenchProgram&) = delete;
  BenchProgram& operator=(const BenchProgram&) = delete;

  // Every station running with a rental far longer than any run, its line
  // already on; or every station stopped with its line off. The toolkit's
  // work is drained and the port's trace emptied afterwards.
  void RunAllStations();
  void StopAllStations();

  // The handler alone, as the timer calls it.
  void Tick();
  // Everything that is pending in the toolkit: events, idle re-measuring of
  // rows and the repaint of every invalidated window area.
  static void Drain();

  SimulatedParallelPort& Port() { return port_; }

 private:
  SimulatedParallelPort port_;
  std::string dir_;
  std::string startDir_;
};
