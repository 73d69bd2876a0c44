// The port of kalvero-simport: a simulated parallel port whose state lives in
// files of the working directory, so that a run can be watched and checked
// from outside and the line levels outlive the program as a real port's do.
//   simport.refuse  while it exists, every ioperm call returns -1
//   simport.regs    "dd ss cc\n": data, status and control in lowercase hex;
//                   read at each grant (missing: all zero), rewritten after
//                   every port write
//   simport.trace   one line per call, appended at once (see simulated_port.h)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "port/portio.h"
#include "port/simulated_port.h"

namespace portio {

namespace {

constexpr const char* kRefuseFile = "simport.refuse";
constexpr const char* kRegsFile = "simport.regs";
constexpr const char* kTraceFile = "simport.trace";

void Complain(const char* what, const char* file) {
  std::fprintf(stderr, "kalvero-simport: cannot %s %s: %s\n", what, file, std::strerror(errno));
}

bool Exists(const char* file) {
  struct stat st;
  return ::stat(file, &st) == 0;
}

// Writes the whole text with one open/write/close, so that a killed program
// leaves every earlier line on disk.
void WriteFile(const char* file, int flags, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) {
    Complain("open", file);
    return;
  }
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    Complain("write", file);
  }
  ::close(fd);
}

class FilePort : public Backend {
 public:
  int Ioperm(unsigned long from, unsigned long num, int turnOn) override {
    sim_.RefuseGrant(Exists(kRefuseFile));
    const int result = sim_.Ioperm(from, num, turnOn);
    if (result == 0 && turnOn != 0) LoadRegisters();
    AppendTrace();
    return result;
  }

  uint8_t In(uint16_t port) override {
    const uint8_t value = sim_.In(port);
    AppendTrace();
    return value;
  }

  void Out(uint16_t port, uint8_t value) override {
    sim_.Out(port, value);
    SaveRegisters();
    AppendTrace();
  }

 private:
  void LoadRegisters() {
    unsigned data = 0, status = 0, control = 0;
    if (FILE* f = std::fopen(kRegsFile, "r")) {
      if (std::fscanf(f, "%2x %2x %2x", &data, &status, &control) != 3) data = status = control = 0;
      std::fclose(f);
    }
    sim_.SetData(static_cast<uint8_t>(data));
    sim_.SetStatus(static_cast<uint8_t>(status));
    sim_.SetControl(static_cast<uint8_t>(control));
  }

  void SaveRegisters() {
    char line[16];
    std::snprintf(line, sizeof line, "%02x %02x %02x\n", unsigned{sim_.Data()}, unsigned{sim_.Status()},
                  unsigned{sim_.Control()});
    WriteFile(kRegsFile, O_TRUNC, line);
  }

  // The simulated port holds the one line of the call just made.
  void AppendTrace() {
    for (const std::string& line : sim_.Trace()) WriteFile(kTraceFile, O_APPEND, line + "\n");
    sim_.ClearTrace();
  }

  SimulatedParallelPort sim_;
};

}  // namespace

Backend& Default() {
  static FilePort port;
  return port;
}

}  // namespace portio
