#!/usr/bin/env bash
# Makes the release files from the builds the test command made (release,
# arm64 and windows), into build/release-files:
#
#   classify_VERSION_amd64.deb, classify_VERSION_arm64.deb     Debian packages
#   classify-VERSION-x86_64-linux.tar.gz, ...-aarch64-linux.tar.gz
#                      the program, its manual page, LICENSE and README, for
#                      any distribution
#   classify-VERSION-windows.zip                 the three Windows executables
#   SHA256SUMS                                         over all of the above
#
# The same commit gives the same bytes: every file's time is the commit's
# (SOURCE_DATE_EPOCH), its owner root, and the archives list their files in
# order. scripts/check-release.sh checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-stamp.sh
out=build/release-files
rm -rf "$out"
mkdir -p "$out"

cpack --preset deb >/dev/null
cpack --preset deb-arm64 >/dev/null
cpack --preset windows >/dev/null
cp "build/release/classify_${version}_amd64.deb" \
  "build/arm64/classify_${version}_arm64.deb" \
  "build/windows/classify-$version-windows.zip" "$out/"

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
tarball build/release x86_64 strip
tarball build/arm64 aarch64 aarch64-linux-gnu-strip

(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
ls "$out"
