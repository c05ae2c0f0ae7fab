#!/usr/bin/env bash
# Makes an apt repository of the Debian packages named, in the folder named:
#
#   bash scripts/apt-repository.sh FOLDER PACKAGE.deb...
#
#   pool/main/c/classify/      the packages
#   dists/stable/main/binary-ARCH/Packages(.gz)
#                              an index for each architecture of the list of
#                              processors, made by apt-ftparchive
#   dists/stable/Release       the indexes' sums, dated by SOURCE_DATE_EPOCH
#   dists/stable/InRelease     the same, signed by CLASSIFY_OPENPGP_KEY when
#                              it is set, as apt checks it before any index
#
# The same packages give the same files but InRelease, whose signature
# carries the time it was made.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
repository=$1
shift

rm -rf "$repository"
pool=$repository/pool/main/c/classify
mkdir -p "$pool"
cp -- "$@" "$pool/"

architectures=()
linux_targets_here
for target in "${here_targets[@]}"; do
  target_fields "$target"
  architectures+=("$debian")
  index=dists/stable/main/binary-$debian
  mkdir -p "$repository/$index"
  (cd "$repository" && apt-ftparchive --arch "$debian" packages pool >"$index/Packages")
  gzip -9nk "$repository/$index/Packages"
done

# Written aside first: apt-ftparchive would list a Release it is writing.
release=$(mktemp)
option() { echo "-oAPT::FTPArchive::Release::$1=$2"; }
apt-ftparchive \
  "$(option Origin classify)" "$(option Label classify)" \
  "$(option Suite stable)" "$(option Codename stable)" \
  "$(option Components main)" "$(option Architectures "${architectures[*]}")" \
  "$(option Description "classify, a small interactive console program")" \
  "$(option Date "$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S UTC')")" \
  release "$repository/dists/stable" >"$release"
mv "$release" "$repository/dists/stable/Release"
chmod 0644 "$repository/dists/stable/Release"

if [[ -n ${CLASSIFY_OPENPGP_KEY-} ]]; then
  gpg --batch --yes --quiet --local-user "$CLASSIFY_OPENPGP_KEY" --digest-algo SHA512 \
    --clearsign -o "$repository/dists/stable/InRelease" "$repository/dists/stable/Release"
fi
