// pack_initramfs INIT OUT: writes an initramfs for the Linux kernel, a cpio
// archive in the "newc" format holding /dev, the console device /dev/console
// (character device 5:1, which the kernel opens for init's standard input
// and output) and INIT as /init.
// Written here rather than with cpio(1) because cpio copies device nodes
// from the disk, and making one needs root.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Entry {
  std::string name;
  unsigned mode;
  unsigned rdevMajor;
  unsigned rdevMinor;
  std::string data;
};

void Pad(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

void Append(std::string& out, const Entry& e, unsigned ino) {
  char header[111];
  const unsigned nlink = (e.mode & 0170000) == 0040000 ? 2 : 1;
  // magic, ino, mode, uid, gid, nlink, mtime, filesize, devmajor, devminor,
  // rdevmajor, rdevminor, namesize (with its NUL), check
  std::snprintf(header, sizeof header, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", ino, e.mode,
                0u, 0u, nlink, 0u, static_cast<unsigned>(e.data.size()), 0u, 0u, e.rdevMajor, e.rdevMinor,
                static_cast<unsigned>(e.name.size() + 1), 0u);
  out += header;
  out += e.name;
  out.push_back('\0');
  Pad(out);
  out += e.data;
  Pad(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_initramfs INIT OUT\n");
    return 2;
  }
  std::ifstream init(argv[1], std::ios::binary);
  if (!init) {
    std::fprintf(stderr, "pack_initramfs: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string program((std::istreambuf_iterator<char>(init)), std::istreambuf_iterator<char>());

  const Entry entries[] = {
      {"dev", 0040755, 0, 0, ""},
      {"dev/console", 0020600, 5, 1, ""},
      {"init", 0100755, 0, 0, program},
      {"TRAILER!!!", 0, 0, 0, ""},
  };
  std::string archive;
  unsigned ino = 1;
  for (const Entry& e : entries) Append(archive, e, e.mode == 0 ? 0 : ino++);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "pack_initramfs: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
