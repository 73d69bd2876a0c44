/*
 * Finds the running program's file by reading the /proc/self/exe link, and splits paths into a
 * directory and an extension-free name, counting both '/' and '\' as separators. A test can put a
 * path of its own in the function-local optional, and ProgramFilePath then returns that path
 * without reading the link. SetCurrentDir changes the working directory through chdir.
 */
#include "runtime/program_path.h"

#include <unistd.h>

#include <utility>
#include <vector>

namespace runtime {
namespace {

std::optional<std::string>& ProgramFilePathOverride() {
  static std::optional<std::string> path;
  return path;
}

std::string ReadProgramLink() {
  // readlink does not say whether it truncated, so grow the buffer until the
  // link fits with room to spare.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // A length equal to the buffer size may be truncated, so only a shorter result is taken: a
    // 256-byte link in a 256-byte buffer doubles the buffer to 512 and is read again.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Position just after the last separator, 0 when there is none.
std::size_t NameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string ProgramFilePath() {
  const auto& path_override = ProgramFilePathOverride();
  if (path_override) return *path_override;
  std::string path = ReadProgramLink();
  // A failed read already gives an empty text, and a relative result is turned into empty as well.
  if (path.empty() || path[0] != '/') return std::string();
  return path;
}

void SetProgramFilePathForTesting(std::optional<std::string> path) {
  ProgramFilePathOverride() = std::move(path);
}

std::string ExtractFileDir(const std::string& path) {
  return path.substr(0, NameStart(path));
}

std::string ExtractFileNameWithoutExt(const std::string& path) {
  // The dot is searched in the name only, so a dot in the directory does not count, and ".hidden"
  // gives an empty name.
  const std::string name = path.substr(NameStart(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool SetCurrentDir(const std::string& dir) {
  if (dir.empty()) return false;
  return chdir(dir.c_str()) == 0;
}

}  // namespace runtime
