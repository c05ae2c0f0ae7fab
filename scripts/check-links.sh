#!/usr/bin/env bash
# Checks that every relative link of the project's Markdown files leads
# somewhere: to a file or folder of the tree, and a link to a heading to a
# heading of that file (as GitHub names it: lower case, blanks as hyphens,
# other punctuation dropped).
set -euo pipefail
cd "$(dirname "$0")/.."
broken=0
# The anchor GitHub gives each heading of a file.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' |
    sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
while IFS= read -r file; do
  folder=$(dirname "$file")
  while IFS= read -r link; do
    target=${link%%#*}
    anchor=
    [[ $link == *#* ]] && anchor=${link#*#}
    [[ -z $target ]] && target=$(basename "$file")
    if [[ ! -e $folder/$target ]]; then
      echo "$file: no such file: $link" >&2
      broken=1
    elif [[ -n $anchor ]] && ! anchors "$folder/$target" | grep -qx -- "$anchor"; then
      echo "$file: no such heading: $link" >&2
      broken=1
    fi
  done < <(grep -o '](\([^)]*\))' "$file" | sed 's/^](//; s/)$//' |
    grep -v -E '^(https?|mailto):')
done < <(git ls-files -co --exclude-standard '*.md')
exit "$broken"
