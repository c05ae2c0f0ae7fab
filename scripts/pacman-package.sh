#!/usr/bin/env bash
# Makes the pacman package of a preset's build, for Arch Linux or its port
# to that processor, into the folder named, and prints its path:
#
#   bash scripts/pacman-package.sh PRESET FOLDER
#
# It holds what the build installs (cmake --install, stripped), less
# lintian's overrides, with the licence where pacman's packages keep
# theirs, and the .PKGINFO (the build's, with the size and date) and .MTREE
# that pacman reads. Its name is pacman's, classify-VERSION-1-ARCH.pkg.tar.zst.
# Every file's time is the commit's (SOURCE_DATE_EPOCH), its owner root, and
# the archive lists its files in order: the same build gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
usage="usage: pacman-package.sh PRESET FOLDER"
preset=${1:?$usage}
folder=${2:?$usage}
info=build/$preset/PKGINFO
[[ -f $info ]] || { echo "pacman-package.sh: no port of Arch Linux runs the $preset build" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "build/$preset" --prefix /usr --strip >/dev/null
rm -r "$stage/usr/share/lintian"
install -D -m 0644 LICENSE "$stage/usr/share/licenses/classify/LICENSE"
{
  cat "$info"
  echo "builddate = $SOURCE_DATE_EPOCH"
  echo "size = $(find "$stage/usr" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')"
} >"$stage/.PKGINFO"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
owner=(--uid 0 --gid 0 --uname root --gname root)
# What pacman -Qkk checks the installed files against.
(cd "$stage" && { echo .PKGINFO; find usr | LC_ALL=C sort; } |
  bsdtar -cf - --format=mtree "${owner[@]}" \
    --options='!all,use-set,type,uid,gid,mode,time,size,md5,sha256,link' -n -T - |
  gzip -9n >.MTREE)
touch -d "@$SOURCE_DATE_EPOCH" "$stage/.MTREE"
architecture=$(sed -n 's/^arch = //p' "$info")
mkdir -p "$folder"
package=$folder/$(pacman_file "$architecture")
(cd "$stage" && { printf '%s\n' .MTREE .PKGINFO; find usr | LC_ALL=C sort; } |
  bsdtar -cf - "${owner[@]}" -n -T - | zstd -q -19 -T1 -c) >"$package"
echo "$package"
