// The port of kalvero-simport: a simulated parallel port whose state lives in
// files of the working directory, so that a run can be watched and checked
// from outside and the line levels outlive the program as a real port's do.
//   simport.refuse  while it exists, every ioperm call returns -1
//   simport.regs    "dd ss cc\n": data, status and control in lowercase hex;
//                   read at each grant (missing: all zero; anything but that
//                   one line, hex digits of either case, the LF optional: one
//                   line on standard error and all zero), rewritten in place
//                   after every port write
//   simport.trace   one line per call, appended at once (see simulated_port.h)
// The files are looked up in the working directory of each ioperm call and
// kept open until the next one. Every trace line and every register line is
// one write, so a killed program leaves every earlier line whole on disk.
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

// The one line of simport.regs, without its LF.
constexpr size_t kRegsLineLength = 8;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "dd ss cc" with an optional final LF, and nothing else.
bool ParseRegisters(const std::string& text, uint8_t (&registers)[3]) {
  size_t length = text.size();
  if (length == kRegsLineLength + 1 && text.back() == '\n') --length;
  if (length != kRegsLineLength) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0 && text[3 * i - 1] != ' ') return false;
    const int high = HexDigit(text[3 * i]);
    const int low = HexDigit(text[3 * i + 1]);
    if (high < 0 || low < 0) return false;
    registers[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

class FilePort : public Backend {
 public:
  ~FilePort() override { CloseFiles(); }

  int Ioperm(unsigned long from, unsigned long num, int turnOn) override {
    CloseFiles();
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
  void CloseFiles() {
    Close(traceFd_);
    Close(regsFd_);
  }

  void LoadRegisters() {
    uint8_t registers[3] = {0, 0, 0};
    std::string text;
    if (ReadRegistersFile(text) && !ParseRegisters(text, registers)) {
      std::fprintf(stderr,
                   "kalvero-simport: %s is not one line \"dd ss cc\" of hex bytes; the registers start at 00 00 00\n",
                   kRegsFile);
      registers[0] = registers[1] = registers[2] = 0;
    }
    sim_.SetData(registers[0]);
    sim_.SetStatus(registers[1]);
    sim_.SetControl(registers[2]);
  }

  // False, and the registers start at zero, when there is no file (silently)
  // or it cannot be read (with a line on standard error). A file longer than
  // a register line is read only far enough to tell.
  static bool ReadRegistersFile(std::string& text) {
    const int fd = ::open(kRegsFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) Complain("open", kRegsFile);
      return false;
    }
    char buffer[kRegsLineLength + 2];
    bool ok = true;
    while (text.size() < sizeof buffer) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer - text.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Complain("read", kRegsFile);
        ok = false;
      }
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
  }

  // The line has a fixed length, so it is written over the old one in place
  // with one pwrite: a reader never sees an empty or half-written file. What
  // an earlier file had beyond one line is cut off after the first write.
  void SaveRegisters() {
    char line[16];
    const int length = std::snprintf(line, sizeof line, "%02x %02x %02x\n", unsigned{sim_.Data()},
                                      unsigned{sim_.Status()}, unsigned{sim_.Control()});
    if (regsFd_ < 0) {
      regsFd_ = ::open(kRegsFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (regsFd_ < 0) {
        Complain("open", kRegsFile);
        return;
      }
      regsToTrim_ = true;
    }
    if (::pwrite(regsFd_, line, static_cast<size_t>(length), 0) != length) {
      Complain("write", kRegsFile);
      return;
    }
    if (regsToTrim_) {
      if (::ftruncate(regsFd_, length) == 0) {
        regsToTrim_ = false;
      } else {
        Complain("truncate", kRegsFile);
      }
    }
  }

  // The simulated port holds the one line of the call just made.
  void AppendTrace() {
    for (const std::string& line : sim_.Trace()) {
      if (traceFd_ < 0) {
        traceFd_ = ::open(kTraceFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (traceFd_ < 0) {
          Complain("open", kTraceFile);
          continue;
        }
      }
      const std::string text = line + "\n";
      if (::write(traceFd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        Complain("write", kTraceFile);
      }
    }
    sim_.ClearTrace();
  }

  SimulatedParallelPort sim_;
  int traceFd_ = -1;
  int regsFd_ = -1;
  bool regsToTrim_ = false;  // the open file may still be longer than one line
};

}  // namespace

Backend& Default() {
  static FilePort port;
  return port;
}

}  // namespace portio
