#include "runtime/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace runtime {
namespace {

const char kDiskFull[] = "Disk Full";

std::string OpenErrorMessage(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "Access denied";
    case ENOENT:
      return "File not found";
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return strerror(error);
  }
}

// One write call for all `count` bytes; a signal that interrupts it before
// anything is written makes it start again. False on failure or a short write.
bool WriteAll(int fd, const char* data, std::size_t count) {
  ssize_t written;
  do {
    written = write(fd, data, count);
  } while (written < 0 && errno == EINTR);
  return written >= 0 && static_cast<std::size_t>(written) == count;
}

}  // namespace

TTextFile::~TTextFile() {
  if (fd_ >= 0) close(fd_);
}

void TTextFile::Assign(const std::string& name) {
  if (IsOpen()) throw EInOutError("File already open");
  name_ = name;
  held_ = 0;
}

void TTextFile::Rewrite() { Open(O_WRONLY | O_CREAT | O_TRUNC); }

void TTextFile::Append() { Open(O_WRONLY | O_APPEND); }

void TTextFile::Open(int flags) {
  if (IsOpen()) throw EInOutError("File already open");
  held_ = 0;
  const int fd = open(name_.c_str(), flags, 0666);
  if (fd < 0) throw EInOutError(OpenErrorMessage(errno));
  fd_ = fd;
}

void TTextFile::RequireOpen() const {
  if (!IsOpen()) throw EInOutError("File not open");
}

void TTextFile::WriteOutBuffer(std::size_t count) {
  const bool written = WriteAll(fd_, buffer_, count);
  held_ = 0;
  if (!written) throw EInOutError(kDiskFull);
}

void TTextFile::Write(std::string_view text) {
  RequireOpen();
  for (;;) {
    const std::size_t room = kBufferSize - held_;
    if (text.size() <= room) {
      std::copy(text.begin(), text.end(), buffer_ + held_);
      held_ += text.size();
      return;
    }
    std::copy(text.begin(), text.begin() + room, buffer_ + held_);
    held_ = kBufferSize;
    text.remove_prefix(room);
    // When this write fails the rest of the text is dropped with the buffer,
    // so a broken line never runs into the line that is put next.
    WriteOutBuffer(kBufferSize);
  }
}

void TTextFile::WriteLineEnd() { Write("\n"); }

void TTextFile::Close() {
  RequireOpen();
  bool failed = false;
  if (held_ > 0) {
    failed = !WriteAll(fd_, buffer_, held_);
    held_ = 0;
  }
  // A failing close can report a write that the system had deferred; EINTR
  // still releases the handle and says nothing about the data.
  if (close(fd_) != 0 && errno != EINTR) failed = true;
  fd_ = -1;
  if (failed) throw EInOutError(kDiskFull);
}

}  // namespace runtime
