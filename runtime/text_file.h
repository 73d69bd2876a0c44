#pragma once
// A text file written through a 256-byte buffer: made empty or opened for
// appending, filled by puts, and written out whenever the buffer overflows
// and once more when it is closed.
//
// Lines stay whole whatever reaches the disk: when the file ends inside a
// line that the next bytes do not continue (found so when it is opened for
// appending, or left so by a failed or short write), the next write out
// begins with a line end, so that fragment stays a broken line of its own.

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
  // When that write fails, the rest of the text is dropped, and so is a line
  // end put right after it: the broken line ends there, the next starts clean.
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
  // Whether the open file's last byte is something other than a line end.
  bool EndsInsideALine() const;
  // Writes the buffered bytes in one write, after a line end when the disk
  // ends in a broken line, and empties the buffer, also when the write fails.
  // False when the write failed or was short.
  bool WriteOutBuffer();

  std::string name_;
  int fd_ = -1;
  // One byte in front of the buffer for the line end that ends a broken line.
  char out_[1 + kBufferSize] = {};
  char* const buffer_ = out_ + 1;
  std::size_t held_ = 0;
  // The last byte on disk is not a line end ...
  bool diskInsideLine_ = false;
  // ... and the next bytes do not continue that line.
  bool diskLineBroken_ = false;
  // A write failed inside a put: a line end put next belongs to the lost line.
  bool dropLineEnd_ = false;
};

}  // namespace runtime
