#!/usr/bin/env bash
# Checks that where doc/development.md lists what the tree holds, the list
# is the tree's: the processor files of the program without a C library
# (src/platform/linux/syscall/arch/) and the helpers the compiler may call
# that the program carries (src/platform/freestanding/freestanding.cc).
set -euo pipefail
cd "$(dirname "$0")/.."
guide=doc/development.md
failed=0

# The names in backquotes of the guide's text from one phrase to the next,
# one a line, sorted.
quoted_between() {  # first phrase, last phrase
  python3 - "$guide" "$1" "$2" <<'PYTHON'
import re, sys
text = " ".join(open(sys.argv[1]).read().split())
start = text.index(sys.argv[2]) + len(sys.argv[2])
part = text[start:text.index(sys.argv[3], start)]
print("\n".join(sorted(re.findall("`([^`]*)`", part))))
PYTHON
}
compare() {  # what the list is, the guide's names, the tree's
  if ! diff <(echo "$2") <(echo "$3") >/dev/null; then
    echo "guide: its list of $1 is not the tree's:" >&2
    diff <(echo "$2") <(echo "$3") | sed -n 's/^</  only in the guide:/p; s/^>/  only in the tree:/p' >&2
    failed=1
  fi
}

compare "processor files" \
  "$(quoted_between 'in one header per processor in `src/platform/linux/syscall/arch/` (' '; the `docs` step')" \
  "$(ls src/platform/linux/syscall/arch/ | sort)"
# The helpers are the C functions the file declares by name, before it
# defines them (the ARM division's zero paths, __aeabi_*, are said apart).
compare "helpers" \
  "$(quoted_between 'carries the few helpers the compiler may call (' ', in `src/platform/freestanding/`')" \
  "$(sed -n 's/^[a-z].*[ *]\([a-z][a-z0-9]*\)(.*);$/\1/p' src/platform/freestanding/freestanding.cc | sort)"
exit "$failed"
