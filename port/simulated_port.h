// An in-memory PC parallel port for tests: the data, status and control
// registers at one base address, and a trace of every call made to it, one
// text line per call:
//   "ioperm 0x378 3 1 = 0"   (from, num, turn_on, result)
//   "in 0x37a = 0x0b"        (address, value read)
//   "out 0x37a 0x0b"         (address, value written)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/portio.h"

class SimulatedParallelPort : public portio::Backend {
 public:
  explicit SimulatedParallelPort(uint16_t base = 0x378);

  int Ioperm(unsigned long from, unsigned long num, int turnOn) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // Every ioperm call returns -1 while refusing, 0 otherwise.
  void RefuseGrant(bool refuse) { refuse_ = refuse; }

  const std::vector<std::string>& Trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }

  uint16_t Base() const { return base_; }
  uint8_t Data() const { return data_; }        // the data latch
  uint8_t Status() const { return status_; }    // what the status register reads
  uint8_t Control() const { return control_; }  // the control register as written
  uint8_t DataInput() const { return dataInput_; }
  void SetData(uint8_t value) { data_ = value; }
  void SetStatus(uint8_t value) { status_ = value; }
  void SetControl(uint8_t value) { control_ = value; }
  // The levels on the data lines seen while they are inputs (control bit 5 set).
  void SetDataInput(uint8_t value) { dataInput_ = value; }

 private:
  uint16_t base_;
  uint8_t data_ = 0x00;
  uint8_t status_ = 0x00;
  uint8_t control_ = 0x00;
  uint8_t dataInput_ = 0xFF;
  bool refuse_ = false;
  std::vector<std::string> trace_;
};
