#pragma once
// Whether a file system entry of a given name exists.

#include <string>

namespace runtime {

// True for any kind of entry of that name: a file, a directory, a device, and
// a symbolic link even when it points nowhere. The entry is not looked into.
bool FileExists(const std::string& name);

}  // namespace runtime
