#!/usr/bin/env bash
# Makes this 64-bit Debian 12 machine ready to build Kalvero for 32-bit x86
# and to run what it builds:
#   - the i386 architecture in dpkg and apt (multiarch), and the i386
#     development packages of GTK+ 2 and GoogleTest;
#   - the kernel hands 32-bit x86 programs to qemu-i386 (binfmt_misc), so that
#     a 32-bit program can start another one: death tests re-run their own
#     test program, some tests start the built program.
# Quick when everything is in place: it asks dpkg first and calls apt-get
# only for what is missing. The 64-bit tools it relies on (g++-multilib,
# qemu-user) come from scripts/packages/platform.txt via install-deps.sh.
set -euo pipefail

packages=(libgtk2.0-dev:i386 libgtest-dev:i386 libgmock-dev:i386)

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-i386: $1 needs root" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root "adding the i386 architecture"
  echo "install-i386: adding the i386 architecture"
  dpkg --add-architecture i386
  apt-get update -q
fi

# The kernel of the emulated PC is taken from the i386 package lists too, so
# they must be there even when every package is installed.
if ! compgen -G '/var/lib/apt/lists/*_binary-i386_Packages*' >/dev/null; then
  need_root "reading the i386 package lists"
  apt-get update -q
fi

if [ "${#missing[@]}" -ne 0 ]; then
  need_root "installing ${missing[*]}"
  echo "install-i386: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The 32-bit programs run under this emulator, here and in the suite.
qemu=$(command -v qemu-i386 || true)
if [ -z "$qemu" ]; then
  echo "install-i386: qemu-i386 is missing (package qemu-user)" >&2
  exit 1
fi

# The toolkit's i386 image loaders: the cache that lists them is made at
# install time by the i386 gdk-pixbuf-query-loaders, which a 64-bit kernel
# without the emulator registered cannot run, so the install may leave it
# empty; then no 32-bit program can decode a picture (the notice's icon).
# Made again here, through the emulator, whenever it is empty or missing.
pixbuf_dir=/usr/lib/i386-linux-gnu/gdk-pixbuf-2.0
loaders_cache=$pixbuf_dir/2.10.0/loaders.cache
query_loaders=$pixbuf_dir/gdk-pixbuf-query-loaders
if [ ! -s "$loaders_cache" ]; then
  if [ ! -x "$query_loaders" ]; then
    echo "install-i386: $query_loaders is missing (package libgdk-pixbuf-2.0-0:i386)" >&2
    exit 1
  fi
  need_root "making the i386 image-loader cache $loaders_cache"
  echo "install-i386: making the i386 image-loader cache"
  "$qemu" "$query_loaders" >"$loaders_cache.new"
  if ! grep -q '^"' "$loaders_cache.new"; then
    rm -f "$loaders_cache.new"
    echo "install-i386: $query_loaders listed no image loader" >&2
    exit 1
  fi
  mv "$loaders_cache.new" "$loaders_cache"
fi

# binfmt_misc: an i386 ELF executable (class 32-bit, little endian, type
# EXEC or DYN, machine 3) runs under qemu-i386. The F flag opens the
# emulator now, so the entry also works for processes with another root or
# without privileges.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/status" ]; then
  need_root "mounting binfmt_misc"
  mount -t binfmt_misc binfmt_misc "$binfmt"
fi
entry=$binfmt/kalvero-i386
if [ -e "$entry" ] && ! { grep -qx enabled "$entry" && grep -qx "interpreter $qemu" "$entry"; }; then
  need_root "replacing the binfmt_misc entry $entry"
  echo -1 >"$entry"
fi
if [ ! -e "$entry" ]; then
  need_root "registering qemu-i386 with binfmt_misc"
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":kalvero-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register"
fi
if [ "$(cat "$binfmt/status")" != enabled ]; then
  need_root "enabling binfmt_misc"
  echo 1 >"$binfmt/status"
fi

# Fontconfig keeps its font caches per architecture, and the i386 library
# finds none of the 64-bit ones. Without them every 32-bit start scans all
# fonts, which under the emulator takes seconds, and a run as an unprivileged
# user, who may write no cache, scans again each time. Starting the i386
# library once as root writes its caches into the system cache directory.
if ! compgen -G '/var/cache/fontconfig/*-le32d4.cache-*' >/dev/null; then
  need_root "writing the i386 font caches"
  echo "install-i386: writing the i386 font caches"
  fcdir=$(mktemp -d)
  printf '#include <fontconfig/fontconfig.h>\nint main(void) { return FcInit() ? 0 : 1; }\n' >"$fcdir/fcinit.c"
  # shellcheck disable=SC2046
  gcc -m32 -o "$fcdir/fcinit" "$fcdir/fcinit.c" \
    $(PKG_CONFIG_PATH=/usr/lib/i386-linux-gnu/pkgconfig pkg-config --cflags --libs fontconfig)
  "$qemu" "$fcdir/fcinit"
  rm -rf "$fcdir"
fi
