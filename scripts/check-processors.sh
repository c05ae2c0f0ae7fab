#!/usr/bin/env bash
# Checks that what names the Linux processors outside cmake/linux-processors.txt
# agrees with it: the README's table of release files, the guide's tables and
# the changelog. (The build, the presets, the packages, the release files and
# the benchmark's table are made from the list itself.)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/linux-targets.sh

failed=0
fail() {
  echo "processors: $*" >&2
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

debian_names=() machines=() presets=()
for target in "${linux_targets[@]}"; do
  read -r preset debian machine qemu triplet _ _ _ _ cpu _ <<<"$target"
  debian_names+=("$debian")
  machines+=("$machine")
  grep -qF "\`$debian\`" CHANGELOG.md || fail "CHANGELOG.md never names $debian"
  [[ $qemu == - ]] && continue
  presets+=("$preset")
  row=$(grep -F "Debian's \`g++-$triplet\` (\`$preset\`)" doc/development.md || true)
  emulator="qemu-$qemu-static"
  [[ $cpu == - ]] || emulator+=" -cpu $cpu"
  [[ $row == *"\`$emulator\`"* ]] ||
    fail "doc/development.md's table of platforms has no row for $preset in $emulator"
done

grep -qF "says: $(listed "${debian_names[@]}") |" README.md ||
  fail "README.md's table of release files does not list $(listed "${debian_names[@]}")"
grep -qF "says: $(listed "${machines[@]}")" README.md ||
  fail "README.md's table of release files does not list $(listed "${machines[@]}")"
presets_row="| $(listed "${presets[@]}" | sed 's/ or /, /') |"
grep -qF "$presets_row" doc/development.md ||
  fail "doc/development.md's table of presets has no row $presets_row"
exit "$failed"
