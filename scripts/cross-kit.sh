#!/usr/bin/env bash
# Unpacks, in DIR, what builds and runs a Linux processor's tests where the
# host's Debian has no cross g++ for it: the processor's C and C++ runtime
# (headers, start files and libraries, for clang to build against) and the
# QEMU that runs its programs, from the release scripts/lib/kit-apt.sh names.
# cmake/linux-cross.cmake makes it when it first needs it:
#
#   bash scripts/cross-kit.sh DEBIAN-ARCHITECTURE DIR
#
# Then DIR/root is the root clang takes as its sysroot and QEMU as its -L
# (under usr/TRIPLET), and DIR/qemu-NAME the emulator. Nothing is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/kit-apt.sh"
source "$here/scripts/lib/targets.sh"
usage="usage: cross-kit.sh DEBIAN-ARCHITECTURE DIR"
architecture=${1:?$usage}
dir=$(mkdir -p "${2:?$usage}" && cd "$2" && pwd)
fail() {
  echo "cross-kit.sh ($architecture): $*" >&2
  exit 1
}

kit_qemu=
for target in "${linux_targets[@]}"; do
  target_fields "$target"
  [[ $debian == "$architecture" ]] && kit_qemu=$qemu
done
[[ -n $kit_qemu && $kit_qemu != - ]] || fail "no processor of cmake/targets.txt runs in QEMU as $architecture"
# One kit at a time in DIR: the toolchain file and the clang-tidy step may
# ask for it at once.
exec 9>"$dir/lock"
flock 9
[[ -x $dir/qemu-$kit_qemu ]] && exit 0

# The cross packages are Debian's architecture "all"; QEMU's static
# programs run on any amd64 host.
rm -rf "$dir/root" "$dir/debs"
kit_apt_setup "$dir" "$cross_kit_suite" "$cross_kit_mirror" amd64
kit_unpack "$dir" "$dir/root" "libc6-dev-$architecture-cross" "libc6-$architecture-cross" \
  "linux-libc-dev-$architecture-cross" "libgcc-$cross_kit_gcc-dev-$architecture-cross" \
  "libgcc-s1-$architecture-cross" "libstdc++-$cross_kit_gcc-dev-$architecture-cross" \
  "libstdc++6-$architecture-cross" ||
  fail "could not download the runtime from $cross_kit_mirror $cross_kit_suite"
# QEMU's package holds every processor's emulator: this one alone is kept.
(cd "$dir/debs" && kit_apt download qemu-user >/dev/null 2>&1) ||
  fail "could not download QEMU from $cross_kit_mirror $cross_kit_suite"
dpkg-deb --fsys-tarfile "$dir"/debs/qemu-user_*.deb |
  tar -x -O "./usr/bin/qemu-$kit_qemu" >"$dir/qemu-$kit_qemu.partial"
rm -rf "$dir/debs"
chmod +x "$dir/qemu-$kit_qemu.partial"
mv "$dir/qemu-$kit_qemu.partial" "$dir/qemu-$kit_qemu"
