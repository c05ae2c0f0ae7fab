#!/usr/bin/env bash
# Checks that what names the targets outside cmake/targets.txt agrees with
# it: for the Linux processors the README's table of release files (by
# Debian's, uname's, rpm's and pacman's names), the guide's tables and the
# changelog; for the Windows executables the README, the zip's README and
# the guide's tables. (The build, the presets, the
# packages, the release files, the tests and the benchmark are made from the
# list itself.)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/targets.sh

failed=0
fail() {
  echo "targets: $*" >&2
  failed=1
}

# `a`, `b` or `c`: as the docs list names.
listed() {
  local text="" i
  for ((i = 1; i <= $#; i++)); do
    ((i == 1)) || { ((i == $#)) && text+=" or " || text+=", "; }
    text+="\`${!i}\`"
  done
  echo "$text"
}

debian_names=() machines=() rpm_names=() pacman_names=() presets=()
for target in "${linux_targets[@]}"; do
  target_fields "$target"
  debian_names+=("$debian")
  machines+=("$machine")
  rpm_names+=("$rpm")
  [[ $pacman == - ]] || pacman_names+=("$pacman")
  grep -qF "\`$debian\`" CHANGELOG.md || fail "CHANGELOG.md never names $debian"
  [[ $qemu == - ]] && continue
  presets+=("$preset")
  row=$(grep -F "Debian's \`g++-$triplet\` (\`$preset\`)" doc/development.md || true)
  emulator="qemu-$qemu"
  [[ $cpu == - ]] || emulator+=" -cpu $cpu"
  [[ $row == *"\`$emulator\`"* ]] ||
    fail "doc/development.md's table of platforms has no row for $preset in $emulator"
done

grep -qF "says: $(listed "${debian_names[@]}") |" README.md ||
  fail "README.md's table of release files does not list $(listed "${debian_names[@]}")"
grep -qF "says: $(listed "${machines[@]}")" README.md ||
  fail "README.md's table of release files does not list $(listed "${machines[@]}")"
grep -qF "rpm's name for the processor: $(listed "${rpm_names[@]}") |" README.md ||
  fail "README.md's table of release files does not list the RPMs' $(listed "${rpm_names[@]}")"
grep -qF "pacman's name for the processor: $(listed "${pacman_names[@]}") |" README.md ||
  fail "README.md's table of release files does not list the pacman packages' $(listed "${pacman_names[@]}")"
presets_row="| $(listed "${presets[@]}" | sed 's/ or /, /') |"
grep -qF "$presets_row" doc/development.md ||
  fail "doc/development.md's table of presets has no row $presets_row"

# Each Windows executable by its name: where the README and the zip's README
# tell a user to find it, and the guide's tables of platforms and presets.
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  grep -qF "\`$preset\\classify.exe\`" README.md ||
    fail "README.md's table of release files does not name $preset\\classify.exe"
  grep -qF "\`$preset\\\`" README.md ||
    fail "README.md's On Windows does not name the folder $preset\\"
  grep -qF "    $preset\\classify.exe " packaging/README-windows.txt ||
    fail "packaging/README-windows.txt does not name $preset\\classify.exe"
  grep -qF "(\`$preset\`, \`windows\`)" doc/development.md ||
    fail "doc/development.md's table of platforms has no row for $preset"
  grep -qE "^\| \`$preset\` +\|" doc/development.md ||
    fail "doc/development.md's table of presets has no row for $preset"
done
exit "$failed"
