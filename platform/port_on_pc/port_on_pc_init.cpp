// /init of a tiny 32-bit x86 PC with a standard parallel port at 0x378:
// drives the port through TPortIntf on its hardware backend (the kernel's
// ioperm grant and the processor's in/out instructions), prints every
// register it reads back on the console, one "kvpc:" line per step, and
// powers the machine off. port_on_pc_test.cpp checks the lines.
#include <errno.h>
#include <signal.h>
#include <sys/reboot.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/portintf.h"

namespace {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kControl = kData + 2;

// Output goes straight to the console with one write per line, so that
// lines of forked children neither repeat nor mix.
void Print(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  line[n] = '\n';
  ssize_t ignored = write(STDOUT_FILENO, line, n + 1);
  (void)ignored;
}

void PrintRegisters(TPortIntf& port, const char* step) {
  Print("kvpc: %s data=0x%02x control=0x%02x", step, unsigned{port.ReadPort(kData)},
        unsigned{port.ReadPort(kControl)});
}

// Whether this process may still touch the port: a child reads the data
// register, and without the grant the processor stops it with SIGSEGV.
const char* PortAccess() {
  const pid_t child = fork();
  if (child == 0) {
    uint8_t value;
    __asm__ __volatile__("inb %w1, %b0" : "=a"(value) : "Nd"(kData));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "unknown";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "granted";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) return "refused";
  return "unknown";
}

// How each station switches its line: register, bit and the bit value that
// puts the line high (the port inverts control bits 0, 1 and 3).
struct StationLine {
  uint16_t offset;
  int32_t bit;
  uint8_t on;
};

constexpr StationLine kStations[12] = {
    {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1},
    {0, 6, 1}, {0, 7, 1}, {2, 0, 0}, {2, 1, 0}, {2, 2, 1}, {2, 3, 0},
};

void SwitchStation(TPortIntf& port, int station, bool on) {
  const StationLine& line = kStations[station];
  port.Offset = line.offset;
  port.Bit = line.bit;
  port.SetBit(on ? line.on : static_cast<uint8_t>(1 - line.on));
}

void PrintRefusedSetBase(TPortIntf& port, const char* step, uint16_t newBase) {
  errno = 0;
  port.SetBase(newBase);
  const int error = errno;
  Print("kvpc: %s base=0x%04x status=%d errno=%s old-range=%s", step, unsigned{port.Base}, port.Status,
        error == 0 ? "0" : strerrorname_np(error), PortAccess());
}

void Run() {
  TPortIntf* port = new TPortIntf();
  Print("kvpc: create base=0x%03x offset=%u bit=%d status=%d", unsigned{port->Base}, unsigned{port->Offset},
        port->Bit, port->Status);
  if (port->Status != 0) return;

  // Every line high, as an earlier run may have left them; then the two
  // writes of the window's start put every line low.
  port->WritePort(kData, 0xFF);
  port->WritePort(kControl, 0x04);
  PrintRegisters(*port, "before-start");
  port->WritePort(port->Base + 2, 0x0B);
  port->WritePort(port->Base, 0x00);
  PrintRegisters(*port, "start");

  for (int station = 0; station < 12; ++station) {
    char step[32];
    SwitchStation(*port, station, true);
    std::snprintf(step, sizeof step, "station %d on", station);
    PrintRegisters(*port, step);
    SwitchStation(*port, station, false);
    std::snprintf(step, sizeof step, "station %d off", station);
    PrintRegisters(*port, step);
  }

  // The data register read turns the data lines into inputs; the next data
  // write makes them drive the outputs again.
  port->Offset = 0;
  port->Bit = 0;
  port->WritePort(kData, 0x5A);
  const unsigned read = port->ReadRegister();
  Print("kvpc: read-data value=0x%02x control=0x%02x", read, unsigned{port->ReadPort(kControl)});
  const unsigned bit = port->GetBit();
  Print("kvpc: get-bit value=%u control=0x%02x", bit, unsigned{port->ReadPort(kControl)});
  port->WriteRegister(0xA5);
  PrintRegisters(*port, "write-data");

  // Stations 3 and 9 running when the object goes.
  SwitchStation(*port, 3, true);
  SwitchStation(*port, 9, true);
  PrintRegisters(*port, "before-destroy");
  delete port;
  Print("kvpc: destroy access=%s", PortAccess());
  port = new TPortIntf();
  PrintRegisters(*port, "after-destroy");

  PrintRefusedSetBase(*port, "setbase-beyond-io-range", 0xFFFE);
  delete port;

  // An unprivileged process keeps the range it was granted as root, but the
  // kernel grants it no other.
  const pid_t child = fork();
  if (child == 0) {
    TPortIntf unprivileged;
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
      Print("kvpc: setresuid failed: %s", strerror(errno));
      _exit(1);
    }
    Print("kvpc: unprivileged status=%d access=%s", unprivileged.Status, PortAccess());
    PrintRefusedSetBase(unprivileged, "setbase-unprivileged", 0x278);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

int main() {
  Run();
  Print("kvpc: end");
  sync();
  reboot(RB_POWER_OFF);
  // Power-off refused: ending init makes the kernel panic, and with
  // panic=-1 and -no-reboot that ends the emulator too.
  return 1;
}
