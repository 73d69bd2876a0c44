#pragma once
// The running program's own file and the working directory.

#include <optional>
#include <string>

namespace runtime {

// Full path of the running program file as the kernel names it through
// /proc/self/exe (symbolic links resolved); empty when the link cannot be read
// or does not hold an absolute path.
std::string ProgramFilePath();

// Tests put a path of their own in place of the real one; nullopt puts the
// real one back.
void SetProgramFilePathForTesting(std::optional<std::string> path);

// Everything up to and including the last "/" or "\"; empty when there is none.
std::string ExtractFileDir(const std::string& path);

// The file name without its directory and without its extension (the last "."
// of the name and what follows it).
std::string ExtractFileNameWithoutExt(const std::string& path);

// Makes dir the working directory; false when dir is empty or the change fails.
bool SetCurrentDir(const std::string& dir);

}  // namespace runtime
