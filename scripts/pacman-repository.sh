#!/usr/bin/env bash
# Makes a pacman repository of the pacman packages named (each with its
# detached signature PACKAGE.sig beside it, where it has one), in the folder
# named:
#
#   bash scripts/pacman-repository.sh FOLDER PACKAGE.pkg.tar.zst...
#
#   ARCH/                   for each processor, as pacman names it: its
#                           packages and their signatures, and
#   ARCH/classify.db        the database repo-add makes of them, which
#                           carries each package's signature, and
#   ARCH/classify.files     the list of their files, both signed (.sig)
#                           by CLASSIFY_OPENPGP_KEY when it is set
#
# The databases are packed again as the packages are, their entries in
# order, root's and dated by SOURCE_DATE_EPOCH (repo-add's own carry the
# time and the user that made them), and are plain files, not repo-add's
# links, which not every server keeps: the same packages give the same
# files but the signatures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/openpgp.sh
repository=$1
shift

rm -rf "$repository"
for package in "$@"; do
  architecture=${package%.pkg.tar.zst}
  architecture=${architecture##*-}
  mkdir -p "$repository/$architecture"
  cp -- "$package" "$repository/$architecture/"
  [[ ! -f $package.sig ]] || cp -- "$package.sig" "$repository/$architecture/"
done

owner=(--uid 0 --gid 0 --uname root --gname root)
for folder in "$repository"/*/; do
  folder=${folder%/}
  repo-add --quiet "$folder/classify.db.tar.gz" "$folder"/*.pkg.tar.zst
  for database in db files; do
    unpacked=$(mktemp -d)
    bsdtar -xf "$folder/classify.$database.tar.gz" -C "$unpacked"
    find "$unpacked" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm "$folder/classify.$database" "$folder/classify.$database.tar.gz"
    (cd "$unpacked" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort |
      bsdtar -cf - "${owner[@]}" -n -T - | gzip -9n) >"$folder/classify.$database"
    rm -rf "$unpacked"
    if [[ -n ${CLASSIFY_OPENPGP_KEY-} ]]; then
      detach_sign "$folder/classify.$database" "$folder/classify.$database.sig" --no-armor
    fi
  done
done
