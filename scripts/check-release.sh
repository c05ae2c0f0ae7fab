#!/usr/bin/env bash
# Checks the release files scripts/release.sh made: their sums; each Debian
# package and archive unpacked, its program run (in QEMU for another
# processor) and the packages linted; the zip's contents and its README's
# line ends; and that the same commit, built again in another folder, gives
# the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-stamp.sh
source scripts/linux-targets.sh
files=build/release-files
(cd "$files" && sha256sum --check --quiet SHA256SUMS)
# Beside the builds, on their file system: a Debian package's Installed-Size
# counts the sizes of the folders it was staged in, which differ from one
# file system to another (a /tmp in memory, as Debian 13 has, gives others).
root=$(mktemp -d "$PWD/build/check-release.XXXXXX")
trap 'rm -rf "$root"' EXIT
# Each Linux package and archive holds a program that answers, run as it is
# or in QEMU, and nothing else is in the sums.
expected=("classify-$version-windows.zip")
for target in "${linux_targets[@]}"; do
  read -r _ arch processor qemu _ <<<"$target"
  expected+=("classify_${version}_$arch.deb" "classify-$version-$processor-linux.tar.gz")
  run=env
  [[ $qemu == - ]] || run=qemu-$qemu-static
  mkdir "$root/$arch"
  dpkg-deb -x "$files/classify_${version}_$arch.deb" "$root/$arch"
  [[ $(dpkg-deb -f "$files/classify_${version}_$arch.deb" Architecture) == "$arch" ]]
  printf '3 5 2\r\n\r\n' | $run "$root/$arch/usr/bin/classify" | cmp - <(printf '2Kvadratna\r\n')
  test -f "$root/$arch/usr/share/doc/classify/copyright"
  tar -C "$root" -xzf "$files/classify-$version-$processor-linux.tar.gz"
  unpacked="$root/classify-$version-$processor-linux"
  [[ $(LC_ALL=C ls "$unpacked") == $'LICENSE\nREADME.md\nclassify\nclassify.1' ]]
  printf '1 2 3\n\n' | $run "$unpacked/classify" | cmp - <(printf '0pryamokutna\r\n')
done
diff <(cut -d' ' -f3 "$files/SHA256SUMS" | sort) <(printf '%s\n' "${expected[@]}" | sort)
# The packages linted in one run, which pays lintian's start-up once.
lintian --allow-root --fail-on error,warning "$files"/*.deb
man -l "$root/amd64/usr/share/man/man1/classify.1.gz" >"$root/manual" 2>&1
grep -q 'EXIT STATUS' "$root/manual"
cmake -E tar tf "$files/classify-$version-windows.zip" >"$root/zip"
for file in win32/classify.exe win64/classify.exe arm64/classify.exe LICENSE \
  README.txt examples/uk/classify.messages; do
  grep -qx "classify-$version/$file" "$root/zip" || { echo "zip lacks $file" >&2; exit 1; }
done
# The README for Windows users has their line ends, and only those.
mkdir "$root/unzipped"
(cd "$root/unzipped" && cmake -E tar xf "$OLDPWD/$files/classify-$version-windows.zip")
readme="$root/unzipped/classify-$version/README.txt"
[[ $(grep -c $'\r$' "$readme") -eq $(wc -l <"$readme") ]]

# The same commit built again in another folder gives the same bytes.
again="$root/again/classify"
mkdir -p "$again"
git ls-files -co --exclude-standard | tar cf - -T - | tar xf - -C "$again"
(
  cd "$again"
  # Without the tests, which the packages would otherwise build first; the
  # programs built side by side, as many at once as there are processors,
  # the Windows ones (a build of three) beside them.
  for target in "${linux_targets[@]}" windows; do
    read -r preset _ <<<"$target"
    echo "$preset"
  done | xargs -P "$(nproc)" -I '{}' sh -c \
    'cmake --preset {} -DCLASSIFY_TESTS=OFF && cmake --build --preset {}' >build.log 2>&1 ||
    { cat build.log >&2; exit 1; }
  bash scripts/release.sh >/dev/null
)
# The stripped programs and executables are in the archives, the packages
# and the zip: comparing those compares them. Every file that differs is
# named, not only the sums, which come first.
differing=0
for file in "$files"/*; do
  cmp -s "$file" "$again/$file" ||
    { echo "differs between two builds: $file" >&2; differing=1; }
done
((differing == 0))

