#include "runtime/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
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
// anything is written makes it start again. The count written, or -1.
ssize_t WriteOnce(int fd, const char* data, std::size_t count) {
  ssize_t written;
  do {
    written = write(fd, data, count);
  } while (written < 0 && errno == EINTR);
  return written;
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

void TTextFile::Append() {
  Open(O_WRONLY | O_APPEND);
  // A file left ending inside a line (a run that was killed, a write cut
  // short, a file made by hand): its last line is broken, and the first
  // line of this run goes below it.
  diskInsideLine_ = diskLineBroken_ = EndsInsideALine();
}

void TTextFile::Open(int flags) {
  if (IsOpen()) throw EInOutError("File already open");
  held_ = 0;
  diskInsideLine_ = diskLineBroken_ = dropLineEnd_ = false;
  const int fd = open(name_.c_str(), flags, 0666);
  if (fd < 0) throw EInOutError(OpenErrorMessage(errno));
  fd_ = fd;
}

bool TTextFile::EndsInsideALine() const {
  struct stat opened {};
  if (fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size == 0) return false;
  // The handle is for writing only; the last byte is read through a second
  // one, on the same file. A file that may not be read is taken as whole.
  const int reader = open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return false;
  struct stat reading {};
  char last = '\n';
  if (fstat(reader, &reading) == 0 && reading.st_dev == opened.st_dev && reading.st_ino == opened.st_ino &&
      pread(reader, &last, 1, opened.st_size - 1) != 1) {
    last = '\n';
  }
  close(reader);
  return last != '\n';
}

void TTextFile::RequireOpen() const {
  if (!IsOpen()) throw EInOutError("File not open");
}

bool TTextFile::WriteOutBuffer() {
  const char* data = buffer_;
  std::size_t count = held_;
  if (diskLineBroken_) {
    out_[0] = '\n';
    data = out_;
    ++count;
  }
  const ssize_t written = WriteOnce(fd_, data, count);
  held_ = 0;
  if (written > 0) diskInsideLine_ = data[written - 1] != '\n';
  const bool whole = written >= 0 && static_cast<std::size_t>(written) == count;
  // What did not reach the disk is lost, so a line that the disk now ends in
  // is never continued.
  diskLineBroken_ = !whole && diskInsideLine_;
  return whole;
}

void TTextFile::Write(std::string_view text) {
  RequireOpen();
  if (dropLineEnd_ && !text.empty()) {
    dropLineEnd_ = false;
    if (text.front() == '\n') text.remove_prefix(1);
  }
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
    if (!WriteOutBuffer()) {
      // The rest of the text is dropped with the buffer.
      dropLineEnd_ = true;
      throw EInOutError(kDiskFull);
    }
  }
}

void TTextFile::WriteLineEnd() { Write("\n"); }

void TTextFile::Close() {
  RequireOpen();
  bool failed = false;
  if (held_ > 0) failed = !WriteOutBuffer();
  // A failing close can report a write that the system had deferred; EINTR
  // still releases the handle and says nothing about the data.
  if (close(fd_) != 0 && errno != EINTR) failed = true;
  fd_ = -1;
  if (failed) throw EInOutError(kDiskFull);
}

}  // namespace runtime
