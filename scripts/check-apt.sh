#!/usr/bin/env bash
# Checks the release's apt repository with the real apt, as a user meets it:
#
#   bash scripts/check-apt.sh REPOSITORY KEYRING
#
# The repository is served over HTTP on the loopback, and apt runs with a
# configuration and a root of its own, its source the README's, so that
# nothing of this machine's package state changes:
#   - apt-get update checks InRelease's signature, and apt-get install
#     classify installs the program, which answers;
#   - the repository made again with a newer version of the package:
#     apt-get upgrade brings it;
#   - InRelease or the package changed by one byte: apt refuses it and says
#     why, and nothing is installed.
# Republishing signs with CLASSIFY_OPENPGP_KEY, the key that signed it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/serve.sh
repository=$1 keyring=$2
: "${CLASSIFY_OPENPGP_KEY:?names the key that signed the repository, which signs it again}"
arch=$(dpkg --print-architecture)
package=$(deb_file "$arch")

work=$(mktemp -d "$PWD/build/check-apt.XXXXXX")
server=
trap '[[ -z $server ]] || kill "$server"; rm -rf "$work"' EXIT
fail() {
  echo "check-apt.sh: $*" >&2
  exit 1
}

# What is served is a copy, which the checks below republish and change.
served=$work/served
cp -r "$repository" "$served"
serve_folder "$served" "$work/server.log"

# A root of apt's own, new each time, with the README's source in it: only
# its address and the keyring's place are this machine's.
root=
new_root() {
  root=$work/root-$1
  mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d,keyrings} \
    "$root"/var/lib/{dpkg,apt/lists/partial} "$root"/var/cache/apt/archives/partial \
    "$root"/var/log/apt
  touch "$root/var/lib/dpkg/status"
  cp "$keyring" "$root/etc/apt/keyrings/classify-archive-keyring.gpg"
  sed -n '/^<!-- get it: the apt repository -->$/,/^```$/{/^[<`]/d;p}' README.md |
    sed "s|^URIs: .*|URIs: http://127.0.0.1:$port/|; s|^Signed-By: |Signed-By: $root|" \
      >"$root/etc/apt/sources.list.d/classify.sources"
  grep -q '^Signed-By: ' "$root/etc/apt/sources.list.d/classify.sources" ||
    fail "README.md gives no source with Signed-By"
  cat >"$work/apt.conf" <<EOF
Dir "$root/";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "root";
Acquire::Languages "none";
Acquire::http::Proxy "DIRECT";
DPkg::Options { "--root=$root"; };
EOF
}
export APT_CONFIG=$work/apt.conf
apt() {  # log, apt-get's arguments...
  local log=$work/$1
  shift
  apt-get -q -y "$@" >"$log" 2>&1
}
installed() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${Version}' classify 2>/dev/null; }
new_root install
apt update update ||
  fail "apt-get update failed: $(cat "$work/update")"
apt install install classify || fail "apt-get install failed: $(cat "$work/install")"
[[ $(installed) == "$version" ]] || fail "classify $version is not installed"
printf '3 5 2\n\n' | "$root/usr/bin/classify" | cmp - <(printf '2Kvadratna\r\n') ||
  fail "the installed program did not answer"
echo "apt: update checked the signature, and install brought classify $version"

# The same package, a newer version of it.
newer=$version+1
mkdir "$work/newer"
dpkg-deb -R "$repository/pool/main/c/classify/$package" "$work/newer/tree"
sed -i "s/^Version: .*/Version: $newer/" "$work/newer/tree/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/newer/tree" "$work/newer/classify_${newer}_$arch.deb" >/dev/null
others=()
for deb in "$repository"/pool/main/c/classify/*.deb; do
  [[ $deb == */$package ]] || others+=("$deb")
done
bash scripts/apt-repository.sh "$served" "${others[@]}" "$work/newer/classify_${newer}_$arch.deb"
# Dated after the files apt has, as a later release's are: the server
# answers apt's If-Modified-Since by the files' times, in whole seconds.
find "$served" -exec touch -d '1 minute' {} +
apt update update || fail "apt-get update failed: $(cat "$work/update")"
apt upgrade upgrade || fail "apt-get upgrade failed: $(cat "$work/upgrade")"
[[ $(installed) == "$newer" ]] || fail "apt-get upgrade did not bring $newer: $(cat "$work/upgrade")"
echo "apt: upgrade brought $newer"

# Each changed by one byte in a repository as released, into a new root.
refused() {  # what was changed, the log, what apt must say
  grep -q "$3" "$work/$2" || fail "apt took $1 changed by one byte: $(cat "$work/$2")"
  [[ -z $(installed) && ! -e $root/usr/bin/classify ]] ||
    fail "something was installed from $1 changed by one byte"
  echo "apt: refused $1 changed by one byte: $(grep -m1 "$3" "$work/$2")"
}
rm -rf "$served" && cp -r "$repository" "$served"
bash scripts/change-one-byte.sh "$served/dists/stable/InRelease"
new_root changed-index
! apt update-changed update || fail "apt-get update took a changed InRelease"
refused InRelease update-changed 'is not signed'

rm -rf "$served" && cp -r "$repository" "$served"
bash scripts/change-one-byte.sh "$served/pool/main/c/classify/$package"
new_root changed-package
apt update update || fail "apt-get update failed: $(cat "$work/update")"
! apt install-changed install classify || fail "apt-get install took a changed package"
refused "the package" install-changed 'Hash Sum mismatch'
