// Register behaviour of the in-memory parallel port that the port tests use.
#include "port/simulated_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// At 0x379 the port reads back the value given by SetStatus, and a write there leaves that value
// unchanged.
TEST(SimulatedParallelPort, StatusRegisterIgnoresWritesAndReadsItsInput) {
  SimulatedParallelPort sim;
  sim.SetStatus(0x78);
  sim.Out(0x379, 0x00);
  EXPECT_EQ(sim.In(0x379), 0x78);
  EXPECT_EQ(sim.Status(), 0x78);
}

// With bit 5 of the control register at 0x37A set, a data read gives the input lines instead of
// the latch. Those lines read 0xFF until SetDataInput sets them, while Data() keeps the latched
// 0x3C; clearing the bit brings the latch back.
TEST(SimulatedParallelPort, DataReadsTheLatchOrWithBit5TheInputLines) {
  SimulatedParallelPort sim;
  sim.Out(0x378, 0x3C);
  EXPECT_EQ(sim.In(0x378), 0x3C);
  sim.Out(0x37A, 0x20);
  EXPECT_EQ(sim.In(0x378), 0xFF);
  sim.SetDataInput(0x81);
  EXPECT_EQ(sim.In(0x378), 0x81);
  EXPECT_EQ(sim.Data(), 0x3C);
  sim.Out(0x37A, 0x00);
  EXPECT_EQ(sim.In(0x378), 0x3C);
}

TEST(SimulatedParallelPort, TracesEveryCallInOrder) {
  SimulatedParallelPort sim(0x278);
  sim.Ioperm(0x278, 3, 1);
  sim.RefuseGrant(true);
  sim.Ioperm(0x278, 3, 0);
  sim.Out(0x27A, 0x0B);
  sim.In(0x27A);
  // The port here covers 0x278..0x27A, so 0x378 lies outside it and reads 0xFF in the trace.
  sim.In(0x378);  // outside the port: nothing answers
  EXPECT_THAT(sim.Trace(), ElementsAre("ioperm 0x278 3 1 = 0", "ioperm 0x278 3 0 = -1", "out 0x27a 0x0b",
                                       "in 0x27a = 0x0b", "in 0x378 = 0xff"));
  sim.ClearTrace();
  EXPECT_TRUE(sim.Trace().empty());
}

}  // namespace
