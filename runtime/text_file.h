#pragma once
// A text file written through a 256-byte buffer: made empty or opened for
// appending, filled by puts, and written out whenever the buffer overflows
// and once more when it is closed.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

// A failed file operation; what() is the message for its cause.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TTextFile {
 public:
  static constexpr std::size_t kBufferSize = 256;

  TTextFile() = default;
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  // Closes the handle without writing the buffer out and without raising.
  ~TTextFile();

  // Binds the object to a file name; touches no file, empties the buffer.
  void Assign(const std::string& name);
  // Creates the file empty for writing (permissions 0666 less the umask).
  void Rewrite();
  // Opens an existing file for writing at its end; never creates one.
  void Append();
  // Puts text into the buffer; a buffer that overflows is written out whole.
  void Write(std::string_view text);
  // Puts one line end (LF).
  void WriteLineEnd();
  // Writes out what the buffer holds and closes the handle, also when that
  // write fails; the error is raised after the handle is closed.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Open(int flags);
  void RequireOpen() const;
  // Writes the first `count` buffered bytes in one write and empties the
  // buffer, also when the write fails.
  void WriteOutBuffer(std::size_t count);

  std::string name_;
  int fd_ = -1;
  char buffer_[kBufferSize] = {};
  std::size_t held_ = 0;
};

}  // namespace runtime
