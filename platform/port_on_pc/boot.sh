#!/usr/bin/env bash
# boot.sh WORKDIR INITRAMFS: boots an emulated 32-bit PC (qemu-system-i386,
# machine "pc", parallel port at 0x378) with Debian's 686 kernel and the
# given initramfs, and writes what its serial console shows to
# WORKDIR/console.log. Fails when the machine does not power off by itself
# in time or the init program did not reach its end.
#
# The kernel comes from Debian's package linux-image-6.1.0-<abi>-686:i386,
# fetched with apt-get download and unpacked with dpkg-deb -x into
# WORKDIR/kernel; nothing is installed. It is fetched once and kept there.
set -euo pipefail

workdir=$1
initramfs=$2
kernel_dir=$workdir/kernel
console=$workdir/console.log
rm -f "$console" "$workdir/parallel.out"

kernel=$(compgen -G "$kernel_dir/vmlinuz-6.1.0-*-686" | head -n 1 || true)
if [ -z "$kernel" ]; then
  # The metapackage names the current kernel of the release.
  package=$(apt-cache depends linux-image-686:i386 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-6\.1\.0-[0-9]*-686:i386\)$/\1/p' | head -n 1 || true)
  if [ -z "$package" ]; then
    echo "boot: no linux-image-6.1.0-*-686:i386 in the package lists (scripts/install-i386.sh adds the i386 lists)" >&2
    exit 1
  fi
  fetch=$(mktemp -d "$workdir/kernel-fetch.XXXXXX")
  trap 'rm -rf "$fetch"' EXIT
  chmod 755 "$fetch"
  if ! (cd "$fetch" && apt-get download -q "$package" >apt.log 2>&1); then
    cat "$fetch/apt.log" >&2
    echo "boot: apt-get download $package failed" >&2
    exit 1
  fi
  dpkg-deb -x "$fetch"/*.deb "$fetch/root"
  mkdir -p "$kernel_dir"
  cp "$fetch"/root/boot/vmlinuz-6.1.0-*-686 "$kernel_dir/"
  rm -rf "$fetch"
  kernel=$(compgen -G "$kernel_dir/vmlinuz-6.1.0-*-686" | head -n 1)
fi

status=0
timeout -k 10 240 qemu-system-i386 -M pc -m 128 -nographic -no-reboot -nic none \
  -kernel "$kernel" -initrd "$initramfs" \
  -append "console=ttyS0 quiet panic=-1" \
  -parallel "file:$workdir/parallel.out" \
  </dev/null >"$console" 2>&1 || status=$?

tr -d '\r' <"$console" | grep -a 'kvpc:' || true
if [ "$status" -ne 0 ]; then
  [ "$status" -eq 124 ] && echo "boot: the emulated PC did not power off within 240 s" >&2
  echo "boot: qemu-system-i386 ended with status $status; console:" >&2
  cat "$console" >&2
  exit 1
fi
if ! grep -aq '^kvpc: end' <(tr -d '\r' <"$console"); then
  echo "boot: the init program did not reach its end; console:" >&2
  cat "$console" >&2
  exit 1
fi
