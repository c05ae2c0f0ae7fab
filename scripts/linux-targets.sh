# Every Linux processor the program is built for, one line each: the preset
# (x86-64's is the native release build, the others are named as Debian
# names the architecture), Debian's architecture, the processor as `uname -m`
# names it (the tarball's name), QEMU's name for it (empty: it runs here as
# it is) and the GNU triplet of its tools. Sourced by the scripts that build,
# ship and measure them all.
# shellcheck disable=SC2034
linux_targets=(
  "release amd64 x86_64 - x86_64-linux-gnu"
  "arm64 arm64 aarch64 aarch64 aarch64-linux-gnu"
  "i386 i386 i686 i386 i686-linux-gnu"
  "armhf armhf armv7l arm arm-linux-gnueabihf"
  "riscv64 riscv64 riscv64 riscv64 riscv64-linux-gnu"
  "s390x s390x s390x s390x s390x-linux-gnu"
  "ppc64el ppc64el ppc64le ppc64le powerpc64le-linux-gnu"
)
