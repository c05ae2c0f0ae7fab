#!/usr/bin/env bash
# Checks that where doc/development.md lists what the tree holds, the list
# is the tree's: the processor files of the program without a C library
# (src/platform/linux/syscall/arch/) and the helpers the compiler may call
# that the program carries (src/platform/freestanding/freestanding.cc).
set -euo pipefail
cd "$(dirname "$0")/.."
guide=doc/development.md
failed=0

# The names in backquotes of the guide's text between the markers
# <!-- the LIST --> and <!-- end of the LIST -->, one a line, sorted.
listed() {  # the list's name
  python3 - "$guide" "$1" <<'PYTHON'
import re, sys
text = open(sys.argv[1]).read()
start, end = f"<!-- the {sys.argv[2]} -->", f"<!-- end of the {sys.argv[2]} -->"
if text.count(start) != 1 or text.count(end) != 1:
    sys.exit(f"guide: no one pair of markers {start} ... {end}")
part = text[text.index(start) + len(start):text.index(end)]
print("\n".join(sorted(re.findall("`([^`]*)`", part))))
PYTHON
}
compare() {  # the list's name, the tree's names
  local guide_names
  guide_names=$(listed "$1") || { failed=1; return; }
  if ! diff <(echo "$guide_names") <(echo "$2") >/dev/null; then
    echo "guide: its list of $1 is not the tree's:" >&2
    diff <(echo "$guide_names") <(echo "$2") | sed -n 's/^</  only in the guide:/p; s/^>/  only in the tree:/p' >&2
    failed=1
  fi
}

compare "processor files" "$(ls src/platform/linux/syscall/arch/ | sort)"
# The helpers are the C functions the file declares by name, before it
# defines them (the ARM division's zero paths, __aeabi_*, are said apart).
compare "helpers" \
  "$(sed -n 's/^[a-z].*[ *]\([a-z][a-z0-9]*\)(.*);$/\1/p' src/platform/freestanding/freestanding.cc | sort)"
exit "$failed"
