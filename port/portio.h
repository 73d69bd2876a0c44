// The byte I/O under the parallel-port object: the grant of a port range by
// the kernel and single-byte port reads and writes. The program links exactly
// one backend object library, which supplies Default(); tests install their
// own backend for as long as they need it.
#pragma once

#include <cstdint>

namespace portio {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int Ioperm(unsigned long from, unsigned long num, int turnOn) = 0;  // 0 = granted
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

Backend& Default();          // supplied by the backend object library linked into the program
Backend& Current();          // the installed backend, else Default()
void Install(Backend* b);    // tests install a simulated port; nullptr puts Default() back

}  // namespace portio
