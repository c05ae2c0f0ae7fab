#!/usr/bin/env bash
# Checks that what names the Linux processors outside cmake/linux-processors.txt
# agrees with it: the presets, the README's table of release files, the
# guide's tables and the changelog. (The build, the packages, the release
# files and the benchmark's table are made from the list itself.)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/linux-targets.sh

failed=0
fail() {
  echo "processors: $*" >&2
  failed=1
}

# Each line of the file that a regular expression matches, sorted.
lines_matching() {  # pattern, file
  grep -E "$1" "$2" | sort || true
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
expected_configure="" expected_build="" expected_test="" expected_package=""
for target in "${linux_targets[@]}"; do
  read -r preset debian machine qemu triplet _ _ _ _ cpu about <<<"$target"
  debian_names+=("$debian")
  machines+=("$machine")
  grep -qF "\`$debian\`" CHANGELOG.md || fail "CHANGELOG.md never names $debian"
  [[ $qemu == - ]] && continue
  presets+=("$preset")
  expected_configure+="    { \"name\": \"$preset\", \"inherits\": \"cross\", \"displayName\": \"$about Linux without a C library, tested under QEMU\" },"$'\n'
  expected_build+="    { \"name\": \"$preset\", \"configurePreset\": \"$preset\" },"$'\n'
  expected_test+="    { \"name\": \"$preset\", \"configurePreset\": \"$preset\", \"inherits\": \"checks\" },"$'\n'
  expected_package+="    { \"name\": \"deb-$preset\", \"configurePreset\": \"$preset\", \"generators\": [\"DEB\"] },"$'\n'
  row=$(grep -F "Debian's \`g++-$triplet\` (\`$preset\`)" doc/development.md || true)
  emulator="qemu-$qemu-static"
  [[ $cpu == - ]] || emulator+=" -cpu $cpu"
  [[ $row == *"\`$emulator\`"* ]] ||
    fail "doc/development.md's table of platforms has no row for $preset in $emulator"
done

# Every processor's presets as the list makes them, and none of another.
compare_presets() {  # kind, expected lines, pattern of its lines in the file
  local differences
  differences=$(diff <(printf '%s' "$2" | sort) \
    <(lines_matching "$3" CMakePresets.json)) ||
    fail "CMakePresets.json's $1 presets are not the list's:"$'\n'"$differences"
}
pattern=""
for preset in "${presets[@]}"; do pattern+="|$preset"; done
pattern="(${pattern#|})"
compare_presets configure "$expected_configure" '"inherits": "cross"'
compare_presets build "$expected_build" \
  "^ *\\{ \"name\": \"$pattern\", \"configurePreset\": \"[^\"]*\" \\},?$"
compare_presets test "$expected_test" \
  "^ *\\{ \"name\": \"$pattern\", \"configurePreset\": \"[^\"]*\", \"inherits\": \"checks\" \\},?$"
compare_presets package "$expected_package" '"name": "deb-'

grep -qF "says: $(listed "${debian_names[@]}") |" README.md ||
  fail "README.md's table of release files does not list $(listed "${debian_names[@]}")"
grep -qF "says: $(listed "${machines[@]}")" README.md ||
  fail "README.md's table of release files does not list $(listed "${machines[@]}")"
presets_row="| $(listed "${presets[@]}" | sed 's/ or /, /') |"
grep -qF "$presets_row" doc/development.md ||
  fail "doc/development.md's table of presets has no row $presets_row"
exit "$failed"
