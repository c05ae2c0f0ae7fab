#!/usr/bin/env bash
# Makes the release files from the builds the test command made (one for each
# Linux processor in cmake/linux-processors.txt, and windows), into
# build/release-files:
#
#   classify_VERSION_ARCH.deb      a Debian package for each architecture,
#                                  by Debian's name
#   classify-VERSION-PROCESSOR-linux.tar.gz
#                      the program, its manual page, LICENSE and README, for
#                      any distribution, for each processor as `uname -m`
#                      names it
#   classify-VERSION-windows.zip                 the three Windows executables
#   SHA256SUMS                                         over all of the above
#
# The same commit gives the same bytes: every file's time is the commit's
# (SOURCE_DATE_EPOCH), its owner root, and the archives list their files in
# order. scripts/check-release.sh checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/linux-targets.sh
# Each build brought up to date before it is packed: configured here,
# without the tests, where the test command's steps have not made it. The
# release build's configuration gives the version.
build() {  # preset, the build's options...
  [[ -f build/$1/CMakeCache.txt ]] ||
    cmake --preset "$1" -DCLASSIFY_TESTS=OFF >/dev/null
  cmake --build --preset "$1" -j "$(nproc)" "${@:2}" >/dev/null
}
build release --target classify
source scripts/release-stamp.sh
out=build/release-files
rm -rf "$out"
mkdir -p "$out"

build windows
cpack --preset windows >/dev/null
cp "build/windows/classify-$version-windows.zip" "$out/"

# A folder named as the archive, with the stripped program in it.
tarball() {
  local build=$1 processor=$2 strip=$3
  local name="classify-$version-$processor-linux"
  local stage
  stage=$(mktemp -d)
  mkdir "$stage/$name"
  "$strip" -o "$stage/$name/classify" "$build/classify"
  chmod 0755 "$stage/$name/classify"
  install -m 0644 doc/classify.1 LICENSE README.md "$stage/$name/"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$name" |
    gzip -9n >"$out/$name.tar.gz"
  rm -rf "$stage"
}
for target in "${linux_targets[@]}"; do
  read -r preset arch processor _ triplet _ <<<"$target"
  package=deb-$preset
  [[ $preset == release ]] && package=deb
  build "$preset" --target classify
  cpack --preset "$package" >/dev/null
  cp "build/$preset/classify_${version}_$arch.deb" "$out/"
  tarball "build/$preset" "$processor" "$triplet-strip"
done

(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
ls "$out"
