#!/usr/bin/env bash
# Checks the release's pacman repository with the real pacman, as a user
# meets it:
#
#   bash scripts/check-pacman.sh REPOSITORY KEY.asc
#
# The repository is served over HTTP on the loopback, and pacman runs in a
# root of its own, with its database, cache, keyring and configuration
# there (Arch Linux's options, and the README's section for the
# repository), so that nothing of this machine changes:
#   - the key added to pacman's keyring and signed there, as the README has
#     it; pacman -Sy classify checks the database's signature and the
#     package's, and the installed program answers;
#   - the repository made again with a newer build of the package:
#     pacman -Syu brings it;
#   - the database or the package changed by one byte: pacman refuses it
#     and says why, and nothing is installed.
# The newer build is signed, with its repository, by CLASSIFY_OPENPGP_KEY.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
source scripts/lib/serve.sh
source scripts/lib/openpgp.sh
repository=$1 key=$2
: "${CLASSIFY_OPENPGP_KEY:?names the key that signed the repository, which signs it again}"
# The package of the processor that runs here as it is.
target_fields "$(host_target)"
arch=$pacman
package=$(pacman_file "$arch")

work=$(mktemp -d "$PWD/build/check-pacman.XXXXXX")
server=
root=
# pacman-key leaves a gpg-agent in each root's keyring.
stop_agent() { [[ -z $root ]] || gpgconf --homedir "$root/etc/pacman.d/gnupg" --kill all 2>/dev/null || true; }
trap '[[ -z $server ]] || kill "$server"; stop_agent; rm -rf "$work"' EXIT
fail() {
  echo "check-pacman.sh: $*" >&2
  exit 1
}
served=$work/served
cp -r "$repository" "$served"
serve_folder "$served" "$work/server.log"

# A root of pacman's own, new each time, its keyring holding the release's
# key, signed locally, and Arch Linux's options with the README's section.
new_root() {
  stop_agent
  root=$work/root-$1
  mkdir -p "$root"/{var/lib/pacman,var/cache/pacman/pkg,var/log,etc/pacman.d/gnupg,hooks}
  local keyring=(--gpgdir "$root/etc/pacman.d/gnupg")
  pacman-key "${keyring[@]}" --init >"$work/keyring.log" 2>&1 &&
    pacman-key "${keyring[@]}" --add "$key" >>"$work/keyring.log" 2>&1 &&
    pacman-key "${keyring[@]}" --lsign-key "$(first_fingerprint --show-keys "$key")" \
      >>"$work/keyring.log" 2>&1 ||
    fail "pacman-key could not take the key: $(cat "$work/keyring.log")"
  {
    printf '[options]\nArchitecture = %s\nSigLevel = Required DatabaseOptional\n' "$arch"
    printf 'LocalFileSigLevel = Optional\n\n'
    sed -n '/^<!-- get it: the pacman repository -->$/,/^```$/{/^[<`]/d;p}' README.md |
      sed "s|^Server = .*|Server = http://127.0.0.1:$port/\$arch|"
  } >"$root/pacman.conf"
  grep -q '^Server = http://127.0.0.1' "$root/pacman.conf" ||
    fail "README.md gives no pacman section with a Server"
}
pacman() {  # log, pacman's arguments...
  local log=$work/$1
  shift
  command pacman --noconfirm --root "$root" --dbpath "$root/var/lib/pacman" \
    --cachedir "$root/var/cache/pacman/pkg" --gpgdir "$root/etc/pacman.d/gnupg" \
    --logfile "$root/var/log/pacman.log" --hookdir "$root/hooks" --config "$root/pacman.conf" \
    "$@" >"$log" 2>&1
}
installed() { pacman query -Q classify && cut -d' ' -f2 "$work/query"; }

new_root install
pacman install -Sy classify || fail "pacman -Sy classify failed: $(cat "$work/install")"
[[ $(installed) == "$version-1" ]] || fail "classify $version-1 is not installed"
printf '3 5 2\n\n' | "$root/usr/bin/classify" | cmp - <(printf '2Kvadratna\r\n') ||
  fail "the installed program did not answer"
pacman check -Qkk classify || fail "pacman -Qkk found the files changed: $(cat "$work/check")"
echo "pacman: -Sy checked the database's signature and the package's, and brought classify $version-1"

# The same package, a newer build of it: its .PKGINFO says so.
mkdir "$work/newer"
bsdtar -xf "$repository/$arch/$package" -C "$work/newer"
sed -i "s/^pkgver = .*/pkgver = $version-2/" "$work/newer/.PKGINFO"
newer=$work/$(pacman_file "$arch" 2)
(cd "$work/newer" && bsdtar -cf - .MTREE .PKGINFO usr | zstd -q -c) >"$newer"
detach_sign "$newer" "$newer.sig" --no-armor
others=()
for other in "$repository"/*/*.pkg.tar.zst; do
  [[ $other == */$package ]] || others+=("$other")
done
bash scripts/pacman-repository.sh "$served" "${others[@]}" "$newer"
pacman upgrade -Syu || fail "pacman -Syu failed: $(cat "$work/upgrade")"
[[ $(installed) == "$version-2" ]] || fail "pacman -Syu did not bring $version-2: $(cat "$work/upgrade")"
echo "pacman: -Syu brought $version-2"

# Each changed by one byte in a repository as released, into a new root.
refused() {  # what was changed, the log, what pacman must say
  grep -q "$3" "$work/$2" || fail "pacman took $1 changed by one byte: $(cat "$work/$2")"
  ! installed >/dev/null && [[ ! -e $root/usr/bin/classify ]] ||
    fail "something was installed from $1 changed by one byte"
  echo "pacman: refused $1 changed by one byte: $(grep -m1 "$3" "$work/$2")"
}
rm -rf "$served" && cp -r "$repository" "$served"
bash scripts/change-one-byte.sh "$served/$arch/classify.db"
new_root changed-database
! pacman install-changed -Sy classify || fail "pacman took a changed database"
refused "the database" install-changed 'invalid or corrupted database'

rm -rf "$served" && cp -r "$repository" "$served"
bash scripts/change-one-byte.sh "$served/$arch/$package"
new_root changed-package
! pacman install-changed -Sy classify || fail "pacman took a changed package"
refused "the package" install-changed 'invalid or corrupted package'
