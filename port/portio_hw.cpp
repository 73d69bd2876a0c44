// The real parallel port: the kernel's ioperm grant and the x86 byte port
// instructions. Other processors have no port I/O space, so there the grant
// is always refused and In/Out are never reached.
#include <cerrno>

#include "port/portio.h"

#if defined(__i386__) || defined(__x86_64__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace portio {

namespace {

#if defined(__i386__) || defined(__x86_64__)

#if defined(__i386__)
static_assert(SYS_ioperm == 101, "ioperm is system call 101 on 32-bit x86");
#endif

class HardwarePort : public Backend {
 public:
  int Ioperm(unsigned long from, unsigned long num, int turnOn) override {
    return static_cast<int>(syscall(SYS_ioperm, from, num, turnOn));
  }

  uint8_t In(uint16_t port) override {
    uint8_t value;
    __asm__ __volatile__("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
  }

  void Out(uint16_t port, uint8_t value) override {
    __asm__ __volatile__("outb %b0, %w1" : : "a"(value), "Nd"(port));
  }
};

#else

class HardwarePort : public Backend {
 public:
  int Ioperm(unsigned long, unsigned long, int) override {
    errno = ENOSYS;
    return -1;
  }
  uint8_t In(uint16_t) override { return 0xFF; }
  void Out(uint16_t, uint8_t) override {}
};

#endif

}  // namespace

Backend& Default() {
  static HardwarePort port;
  return port;
}

}  // namespace portio
