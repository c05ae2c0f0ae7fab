#!/usr/bin/env bash
# Checks the release's RPM repository with the real dnf and zypper, as a
# user meets it:
#
#   bash scripts/check-dnf.sh REPOSITORY KEY.asc
#
# The repository is served over HTTP on the loopback, and each client runs
# in a root of its own, with a configuration of its own (Fedora's defaults,
# not this machine's) and the README's .repo file, so that nothing of this
# machine's package state changes:
#   - dnf installs classify, checking repomd.xml's signature and the
#     package's, and the installed program answers;
#   - the repository made again with a newer build of the package:
#     dnf upgrade brings it;
#   - repomd.xml (one digit of its revision) or the package changed by one
#     byte: dnf refuses it and says why, and nothing is installed;
#   - zypper installs from the same repository, and refuses the changed
#     repomd.xml.
# The newer build is made from the release build's package configuration,
# and signed, with its repository, by CLASSIFY_OPENPGP_KEY.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
source scripts/lib/serve.sh
source scripts/lib/openpgp.sh
repository=$1 key=$2
: "${CLASSIFY_OPENPGP_KEY:?names the key that signed the repository, which signs it again}"
# The RPM of the processor that runs here as it is.
target_fields "$(host_target)"
arch=$rpm
package=$(rpm_file "$arch")

work=$(mktemp -d "$PWD/build/check-dnf.XXXXXX")
server=
trap '[[ -z $server ]] || kill "$server"; rm -rf "$work"' EXIT
fail() {
  echo "check-dnf.sh: $*" >&2
  exit 1
}
served=$work/served
cp -r "$repository" "$served"
serve_folder "$served" "$work/server.log"

# A root of its own, new each time, with the README's .repo file and the key
# where the README puts it: only the address and the key's place are this
# machine's.
root=
new_root() {  # name, the folder of the client's .repo files
  root=$work/root-$1
  mkdir -p "$root/$2" "$root/etc/pki/rpm-gpg"
  cp "$key" "$root/etc/pki/rpm-gpg/RPM-GPG-KEY-classify"
  sed -n '/^<!-- get it: the dnf and zypper repository -->$/,/^```$/{/^[<`]/d;p}' README.md |
    sed "s|^baseurl=.*|baseurl=http://127.0.0.1:$port/|; s|^gpgkey=file://|gpgkey=file://$root|" \
      >"$root/$2/classify.repo"
  grep -q "^gpgkey=file://$root/" "$root/$2/classify.repo" ||
    fail "README.md gives no .repo file with a gpgkey"
  printf '[main]\ngpgcheck=True\nrepo_gpgcheck=False\nskip_if_unavailable=False\n' >"$root/dnf.conf"
}
dnf() {  # log, dnf's arguments...
  local log=$work/$1
  shift
  command dnf -y --config="$root/dnf.conf" --installroot="$root" --releasever=1 \
    --setopt=reposdir="$root/etc/yum.repos.d" --setopt=cachedir="$root/var/cache/dnf" \
    "$@" >"$log" 2>&1
}
installed() { rpm --root "$root" -q --qf '%{VERSION}-%{RELEASE}' classify >"$work/query" 2>&1 && cat "$work/query"; }

new_root install etc/yum.repos.d
dnf install install classify || fail "dnf install failed: $(cat "$work/install")"
[[ $(installed) == "$version-1" ]] || fail "classify $version-1 is not installed"
printf '3 5 2\n\n' | "$root/usr/bin/classify" | cmp - <(printf '2Kvadratna\r\n') ||
  fail "the installed program did not answer"
echo "dnf: install checked repomd.xml's signature and the package's, and brought classify $version-1"

# The same package, a newer build of it, signed, in the repository made
# again.
cpack --config build/release/CPackConfig.cmake -G RPM -D CPACK_RPM_PACKAGE_RELEASE=2 \
  -B "$work/newer" >"$work/newer.log" 2>&1 || fail "cpack could not make the newer build: $(cat "$work/newer.log")"
newer=$work/newer/$(rpm_file "$arch" 2)
sign_rpms "$newer" || fail "rpmsign could not sign $newer"
others=()
for rpm in "$repository"/packages/*.rpm; do
  [[ $rpm == */$package ]] || others+=("$rpm")
done
bash scripts/rpm-repository.sh "$served" "${others[@]}" "$newer"
dnf upgrade upgrade --refresh || fail "dnf upgrade failed: $(cat "$work/upgrade")"
[[ $(installed) == "$version-2" ]] || fail "dnf upgrade did not bring $version-2: $(cat "$work/upgrade")"
echo "dnf: upgrade brought $version-2"

# Each changed by one byte in a repository as released, into a new root.
refused() {  # client, what was changed, the log, what the client must say
  grep -q "$4" "$work/$3" || fail "$1 took $2 changed by one byte: $(cat "$work/$3")"
  [[ -z $(installed) && ! -e $root/usr/bin/classify ]] ||
    fail "something was installed from $2 changed by one byte"
  echo "$1: refused $2 changed by one byte: $(grep -m1 "$4" "$work/$3")"
}
# repomd.xml's revision changed by one digit, as a forger would change it:
# still well-formed, so that the signature is what refuses it.
change_index() {
  python3 -c 'import re, sys
path = sys.argv[1]
text = open(path).read()
digit = re.search(r"<revision>([0-9])", text)
changed = str((int(digit.group(1)) + 1) % 10)
open(path, "w").write(text[:digit.start(1)] + changed + text[digit.end(1):])' "$1"
}
rm -rf "$served" && cp -r "$repository" "$served"
change_index "$served/repodata/repomd.xml"
new_root changed-index etc/yum.repos.d
! dnf install-changed install classify || fail "dnf install took a changed repomd.xml"
refused dnf repomd.xml install-changed 'Bad \(GPG\|PGP\) signature'

rm -rf "$served" && cp -r "$repository" "$served"
bash scripts/change-one-byte.sh "$served/packages/$package"
new_root changed-package etc/yum.repos.d
! dnf install-changed install classify || fail "dnf install took a changed package"
refused dnf "the package" install-changed "checksum doesn't match"

# zypper, from the same repository, its key taken from the .repo file's
# gpgkey as a user who answers yes takes it.
zypper() {  # log, zypper's arguments...
  local log=$work/$1
  shift
  command zypper --root "$root" --non-interactive --gpg-auto-import-keys "$@" >"$log" 2>&1
}
rm -rf "$served" && cp -r "$repository" "$served"
new_root zypper etc/zypp/repos.d
zypper zypper install classify || fail "zypper install failed: $(cat "$work/zypper")"
[[ $(installed) == "$version-1" ]] || fail "zypper did not install classify $version-1"
printf '1 2 3\n\n' | "$root/usr/bin/classify" | cmp - <(printf '0pryamokutna\r\n') ||
  fail "the program zypper installed did not answer"
echo "zypper: install checked repomd.xml's signature and the package's, and brought classify $version-1"
change_index "$served/repodata/repomd.xml"
new_root zypper-changed etc/zypp/repos.d
! zypper zypper-changed install classify || fail "zypper install took a changed repomd.xml"
refused zypper repomd.xml zypper-changed 'Signature verification failed'
