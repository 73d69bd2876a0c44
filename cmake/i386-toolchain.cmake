# Builds Kalvero for 32-bit x86 (i686) on a 64-bit Debian machine: the host's
# gcc with -m32, the i386 libraries of Debian's multiarch layout
# (/usr/lib/i386-linux-gnu, installed by scripts/install-i386.sh), and
# qemu-i386 user emulation to run what is built, since the build machine's
# kernel may not run 32-bit programs itself.
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386-toolchain.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# (64-bit time and file offsets for every 32-bit build are set in the
# top-level CMakeLists.txt.)
set(KV_I386_FLAGS "-m32")
set(CMAKE_C_FLAGS_INIT "${KV_I386_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KV_I386_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

# Packages are found in the i386 multiarch folders (GTest's CMake files, the
# libraries), and pkg-config reads only the i386 .pc files.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Test programs, and the test listing of gtest_discover_tests, run through
# the emulator.
find_program(KV_QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KV_QEMU_I386}")
