#include "runtime/file_exists.h"

#include <sys/stat.h>

namespace runtime {

bool FileExists(const std::string& name) {
  struct stat info {};
  // lstat, so that a link counts as an entry of its own whatever it points to.
  return lstat(name.c_str(), &info) == 0;
}

}  // namespace runtime
