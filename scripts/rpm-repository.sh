#!/usr/bin/env bash
# Makes a dnf and zypper repository of the RPMs named, in the folder named:
#
#   bash scripts/rpm-repository.sh FOLDER PACKAGE.rpm...
#
#   packages/                  the packages, of every processor: dnf and
#                              zypper each take their machine's
#   repodata/repomd.xml        the index of the metadata createrepo_c makes
#                              beside it, dated by SOURCE_DATE_EPOCH
#   repodata/repomd.xml.asc    its detached signature by CLASSIFY_OPENPGP_KEY
#                              when it is set, which dnf and zypper check
#                              before they read the metadata
#
# The same packages give the same files but the signature.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/openpgp.sh
repository=$1
shift

rm -rf "$repository"
mkdir -p "$repository/packages"
cp -- "$@" "$repository/packages/"
# The metadata carries each package's time.
touch -d "@$SOURCE_DATE_EPOCH" "$repository"/packages/*.rpm
createrepo_c --quiet --no-database --revision "$SOURCE_DATE_EPOCH" \
  --set-timestamp-to-revision "$repository"
if [[ -n ${CLASSIFY_OPENPGP_KEY-} ]]; then
  detach_sign "$repository/repodata/repomd.xml" "$repository/repodata/repomd.xml.asc" \
    --digest-algo SHA512 --armor
fi
