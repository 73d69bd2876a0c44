#include "port/simulated_port.h"

#include <cstdio>

namespace {

constexpr uint8_t kDataInputs = 0x20;  // control bit 5: 1 = data lines are inputs

}  // namespace

SimulatedParallelPort::SimulatedParallelPort(uint16_t base) : base_(base) {}

int SimulatedParallelPort::Ioperm(unsigned long from, unsigned long num, int turnOn) {
  const int result = refuse_ ? -1 : 0;
  char line[80];
  std::snprintf(line, sizeof line, "ioperm 0x%03lx %lu %d = %d", from, num, turnOn, result);
  trace_.emplace_back(line);
  return result;
}

uint8_t SimulatedParallelPort::In(uint16_t port) {
  uint8_t value = 0xFF;  // nothing answers at an address outside the port
  if (port == base_) {
    value = (control_ & kDataInputs) != 0 ? dataInput_ : data_;
  } else if (port == base_ + 1) {
    value = status_;
  } else if (port == base_ + 2) {
    value = control_;
  }
  char line[40];
  std::snprintf(line, sizeof line, "in 0x%03x = 0x%02x", unsigned{port}, unsigned{value});
  trace_.emplace_back(line);
  return value;
}

void SimulatedParallelPort::Out(uint16_t port, uint8_t value) {
  if (port == base_) {
    data_ = value;
  } else if (port == base_ + 2) {
    control_ = value;
  }
  // The status register is input only: a write to it changes nothing.
  char line[40];
  std::snprintf(line, sizeof line, "out 0x%03x 0x%02x", unsigned{port}, unsigned{value});
  trace_.emplace_back(line);
}
