#!/usr/bin/env bash
# Checks the release files scripts/release.sh made: their sums and the
# signatures over them (with the Authenticode certificate that
# CLASSIFY_AUTHENTICODE_CERT names), each accepted as made and refused with
# one byte changed; each Debian package, RPM, pacman package and archive
# unpacked, its program run (in QEMU for another processor), each package's
# signature checked and the Debian packages and RPMs linted; the source
# archive; the zip's contents and its README's line ends; the apt, dnf and
# zypper, and pacman repositories with the real clients
# (scripts/check-apt.sh, check-dnf.sh, check-pacman.sh); and that the same
# commit, built again in another folder, gives the same files but for their
# signatures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
files=build/release-files
keyring=$files/classify-archive-keyring.gpg
(cd "$files" && sha256sum --check --quiet SHA256SUMS)
# Beside the builds, on their file system: a Debian package's Installed-Size
# counts the sizes of the folders it was staged in, which differ from one
# file system to another (a /tmp in memory, as Debian 13 has, gives others).
root=$(mktemp -d "$PWD/build/check-release.XXXXXX")
trap 'rm -rf "$root"' EXIT
# A check passes on the file as made and fails on a copy with one byte
# changed.
changed() {  # file, the check's command with {} for the file...
  local file=$1 copy
  shift
  copy=$root/changed-$(basename "$file")
  cp "$file" "$copy"
  bash scripts/change-one-byte.sh "$copy"
  "${@//\{\}/$file}" >"$root/check.log" 2>&1 ||
    { cat "$root/check.log" >&2; echo "refused as made: $file" >&2; return 1; }
  if "${@//\{\}/$copy}" >"$root/check.log" 2>&1; then
    echo "taken with one byte changed: $file" >&2
    return 1
  fi
}
# SHA256SUMS's signature, by both of the tools that Debian's apt uses.
changed "$files/SHA256SUMS" gpgv --keyring "$keyring" "$files/SHA256SUMS.asc" {}
changed "$files/SHA256SUMS" sqv --keyring "$keyring" "$files/SHA256SUMS.asc" {}
# The armored key is the same key.
cmp <(gpg --batch --show-keys --with-colons "$keyring" 2>/dev/null | grep '^fpr') \
  <(gpg --batch --show-keys --with-colons "$files/classify-archive-keyring.asc" 2>/dev/null | grep '^fpr')
# rpm with a database of its own (rpm's macros take it from HOME), which
# trusts the release's key alone: for the RPMs' signatures and rpmlint.
rpm_home=$root/rpm-home
mkdir "$rpm_home"
echo "%_dbpath $rpm_home/rpmdb" >"$rpm_home/.rpmmacros"
HOME=$rpm_home rpmkeys --import "$files/classify-archive-keyring.asc"

# Each Linux package and archive holds a program that answers, run as it is
# or in QEMU, and nothing else is in the sums.
expected=("classify-$version-windows.zip" "classify-$version.tar.gz")
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  [[ $msi == - ]] || expected+=("classify-$version-$preset.msi")
done
linux_targets_here
for target in "${here_targets[@]}"; do
  target_fields "$target"
  expected+=("$(deb_file "$debian")" "classify-$version-$machine-linux.tar.gz")
  run=env
  [[ $qemu == - ]] || run=$(qemu_program "$preset" "$qemu")
  [[ $qemu == - || $cpu == - ]] || run+=" -cpu $cpu"
  mkdir "$root/$debian"
  dpkg-deb -x "$files/$(deb_file "$debian")" "$root/$debian"
  [[ $(dpkg-deb -f "$files/$(deb_file "$debian")" Architecture) == "$debian" ]]
  printf '3 5 2\r\n\r\n' | $run "$root/$debian/usr/bin/classify" | cmp - <(printf '2Kvadratna\r\n')
  test -f "$root/$debian/usr/share/doc/classify/copyright"
  tar -C "$root" -xzf "$files/classify-$version-$machine-linux.tar.gz"
  unpacked="$root/classify-$version-$machine-linux"
  [[ $(LC_ALL=C ls "$unpacked") == $'LICENSE\nREADME.md\nclassify\nclassify.1' ]]
  printf '1 2 3\n\n' | $run "$unpacked/classify" | cmp - <(printf '0pryamokutna\r\n')
  package=$(rpm_file "$rpm")
  expected+=("$package")
  [[ $(HOME=$rpm_home rpm -qp --qf '%{ARCH}' "$files/$package" 2>/dev/null) == "$rpm" ]]
  changed "$files/$package" env HOME="$rpm_home" rpmkeys --checksig {}
  mkdir "$root/$rpm.rpm"
  bsdtar -xf "$files/$package" -C "$root/$rpm.rpm"
  printf '10 10 1\n\n' | $run "$root/$rpm.rpm/usr/bin/classify" | cmp - <(printf '10')
  [[ $pacman == - ]] && continue
  package=$(pacman_file "$pacman")
  expected+=("$package")
  changed "$files/$package" gpgv --keyring "$keyring" "$files/$package.sig" {}
  mkdir "$root/$pacman.pkg"
  bsdtar -xf "$files/$package" -C "$root/$pacman.pkg"
  grep -qx "arch = $pacman" "$root/$pacman.pkg/.PKGINFO"
  printf '1 1 -1\n\n' | $run "$root/$pacman.pkg/usr/bin/classify" | cmp - <(printf -- '-1Kvadratna\r\n')
done
diff <(cut -d' ' -f3 "$files/SHA256SUMS" | sort) <(printf '%s\n' "${expected[@]}" | sort)
# The source, as the commit has it, in one folder of the version's name.
diff <(tar -tzf "$files/classify-$version.tar.gz" | grep -v '/$') \
  <(git ls-tree -r --name-only HEAD | sed "s|^|classify-$version/|")
# The packages linted in one run, which pays lintian's start-up once. An
# architecture newer than this lintian's table (Debian 12's knows no
# loong64) is one it calls unknown, its program from another: those two
# tags alone are left out for its package, said so.
known=() newer=()
for deb in "$files"/*.deb; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  if grep -q "\"DEB_HOST_ARCH\" : \"$arch\"" /usr/share/lintian/data/architectures/host.json; then
    known+=("$deb")
  else
    newer+=("$deb")
  fi
done
lintian --allow-root --fail-on error,warning "${known[@]}"
if ((${#newer[@]})); then
  echo "lintian knows no architecture of ${newer[*]##*/}: linted without its architecture tags"
  lintian --allow-root --fail-on error,warning \
    --suppress-tags unknown-architecture,binary-from-other-architecture "${newer[@]}"
fi
# rpm 6 (Debian 14's) words a good signature "key fingerprint: ...: OK",
# which rpmlint 2.8 does not know: it would call every signed package
# unsigned. There the tag is left out, said so: rpmkeys checked each
# signature above.
lint_settings=$root/rpmlint.toml
cp packaging/rpmlint.toml "$lint_settings"
if HOME=$rpm_home rpm -Kv "$(ls "$files"/*.rpm | head -1)" | grep -q 'key fingerprint: .*: OK'; then
  echo "rpmlint: this rpm words signatures as rpmlint does not read them: linted without no-signature"
  sed -i 's/^]$/  "E: no-signature",\n]/' "$lint_settings"
fi
HOME=$rpm_home rpmlint -c "$lint_settings" "$files"/*.rpm
man -l "$root/amd64/usr/share/man/man1/classify.1.gz" >"$root/manual" 2>&1
grep -q 'EXIT STATUS' "$root/manual"
cmake -E tar tf "$files/classify-$version-windows.zip" >"$root/zip"
zipped=(LICENSE README.txt examples/uk/classify.messages)
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  zipped+=("$preset/classify.exe")
done
for file in "${zipped[@]}"; do
  grep -qx "classify-$version/$file" "$root/zip" || { echo "zip lacks $file" >&2; exit 1; }
done
# The README for Windows users has their line ends, and only those.
mkdir "$root/unzipped"
(cd "$root/unzipped" && cmake -E tar xf "$OLDPWD/$files/classify-$version-windows.zip")
readme="$root/unzipped/classify-$version/README.txt"
[[ $(grep -c $'\r$' "$readme") -eq $(wc -l <"$readme") ]]
# Each executable and MSI signed with the certificate (SHA-256).
for signed in "$root/unzipped/classify-$version"/*/classify.exe "$files"/*.msi; do
  changed "$signed" osslsigncode verify -CAfile "$CLASSIFY_AUTHENTICODE_CERT" -in {}
  osslsigncode verify -CAfile "$CLASSIFY_AUTHENTICODE_CERT" -in "$signed" |
    grep -q '^Message digest algorithm *: SHA256' || { echo "not signed with SHA-256: $signed" >&2; exit 1; }
done

bash scripts/check-apt.sh "$files/apt" "$keyring"
bash scripts/check-dnf.sh "$files/rpm" "$files/classify-archive-keyring.asc"
bash scripts/check-pacman.sh "$files/pacman" "$files/classify-archive-keyring.asc"
bash scripts/check-msi.sh "$files"
# The winget and Scoop manifests, and one naming a wrong SHA-256.
python3 scripts/check-windows-manifests.py "$files" "$release_address"
mkdir "$root/wrong-sum"
cp -r "$files"/{SHA256SUMS,*.msi,*.zip,winget,scoop} "$root/wrong-sum/"
sed -i "0,/InstallerSha256: /s/InstallerSha256: .*/InstallerSha256: $(printf '%064d' 0)/" \
  "$root/wrong-sum/winget/classify.classify.installer.yaml"
! python3 scripts/check-windows-manifests.py "$root/wrong-sum" "$release_address" 2>/dev/null ||
  { echo "a winget manifest with a wrong SHA-256 was taken" >&2; exit 1; }

# The same commit built again in another folder, without the maintainer's
# keys (release.sh --unsigned), gives the same bytes but for the signatures,
# which were checked above: the OpenPGP ones are left out, the executables
# in the zip and the RPMs compared with theirs removed, the MSIs by the
# content their signatures vouch for, made again from the release's signed
# executables, and SHA256SUMS without their lines. The repositories of RPMs
# and pacman packages hold the signed packages' sums and signatures, so they
# are made again from the release's own packages, and must be the same but
# for their signatures.
# The source archive is the same commit's.
again="$root/again/classify"
mkdir -p "$again"
git ls-files -co --exclude-standard | tar cf - -T - | tar xf - -C "$again"
git_dir=$(git rev-parse --absolute-git-dir)
(
  cd "$again"
  # Without the tests, which the packages would otherwise build first; the
  # programs built side by side, as many at once as there are processors,
  # the Windows ones (a build of three) beside them.
  for target in "${here_targets[@]}" windows; do
    target_fields "$target"
    echo "$preset"
  done | xargs -P "$(nproc)" -I '{}' sh -c \
    'cmake --preset {} -DCLASSIFY_TESTS=OFF && cmake --build --preset {}' >build.log 2>&1 ||
    { cat build.log >&2; exit 1; }
  GIT_DIR=$git_dir bash scripts/release.sh --unsigned >/dev/null
)
# Every file that differs is named, not only the sums.
differing=0
differs() {
  echo "differs between two builds: $1" >&2
  differing=1
}
files_in() { (cd "$1" && find . -type f | LC_ALL=C sort); }
signatures=(-e '\.asc$' -e '\.sig$' -e '^\./classify-archive-keyring\.gpg$'
  -e '^\./apt/dists/stable/InRelease$')
made_from_files='^\./\(rpm\|pacman\|winget\|scoop\)/'
rebuilt=$(files_in "$again/$files" | grep -v "$made_from_files")
[[ $(files_in "$files" | grep -v "${signatures[@]}" -e "$made_from_files") == "$rebuilt" ]] ||
  differs "the list of files"
# The manifests name the signed MSIs and zip by their sums: made again from
# the release's own, they must be the same.
mkdir "$root/manifests"
ln -s "$PWD/$files"/{*.msi,*.zip} "$root/manifests/"
python3 scripts/windows-manifests.py "$root/manifests" "$release_address" "$version" "$summary" \
  "$publisher" "$licence"
diff -r "$files/winget" "$root/manifests/winget" >/dev/null &&
  diff -r "$files/scoop" "$root/manifests/scoop" >/dev/null ||
  differs "the winget and Scoop manifests, made again from the same files"
CLASSIFY_OPENPGP_KEY= bash scripts/rpm-repository.sh "$root/rpm" "$files"/*.rpm
CLASSIFY_OPENPGP_KEY= bash scripts/pacman-repository.sh "$root/pacman" "$files"/*.pkg.tar.zst
for repository in rpm pacman; do
  diff -r -x repomd.xml.asc -x classify.db.sig -x classify.files.sig \
    "$files/$repository" "$root/$repository" >/dev/null ||
    differs "$repository/, made again from the same packages"
done
# An MSI's content, as its Authenticode signature vouches for it: every
# stream and storage but the signature's.
msi_content() {
  osslsigncode extract-data -h sha256 -in "$1" -out "$root/msi-content" >/dev/null 2>&1 &&
    sha256sum <"$root/msi-content" && rm "$root/msi-content"
}
# An RPM's sum without its signature header, which rpmsign fills in place.
unsigned_rpm() {
  python3 -c 'import hashlib, struct, sys
data = open(sys.argv[1], "rb").read()
lead = 96
entries, size = struct.unpack(">II", data[lead + 8:lead + 16])
end = lead + 16 + 16 * entries + size
end += -end % 8
print(hashlib.sha256(data[:lead] + data[end:]).hexdigest())' "$1"
}
# A zip unpacked, each executable's signature removed, and with it the
# header's checksum, which signing fills in where the linker left none
# (lld's ARM64 executable).
unsigned_zip() {  # zip, folder to unpack it in
  mkdir "$2"
  (cd "$2" && cmake -E tar xf "$1")
  local exe
  for exe in "$2"/*/*/classify.exe; do
    osslsigncode remove-signature -in "$exe" -out "$exe.unsigned" >/dev/null 2>&1 || true
    [[ ! -f $exe.unsigned ]] || mv "$exe.unsigned" "$exe"
    python3 -c 'import struct, sys
with open(sys.argv[1], "r+b") as exe:
    exe.seek(0x3C)
    exe.seek(struct.unpack("<I", exe.read(4))[0] + 0x58)
    exe.write(bytes(4))' "$exe"
  done
}
while read -r file; do
  case $file in
    ./SHA256SUMS)
      cmp -s <(grep -v -e '-windows\.zip$' -e '\.rpm$' -e '\.msi$' "$files/$file") \
        <(grep -v -e '-windows\.zip$' -e '\.rpm$' -e '\.msi$' "$again/$files/$file") || differs "$file" ;;
    ./*.msi)
      name=${file#./classify-"$version"-}
      name=${name%.msi}
      CLASSIFY_AUTHENTICODE_CERT= bash scripts/msi-package.sh "$name" \
        "$root/unzipped/classify-$version/$name/classify.exe" "$root/msi" >/dev/null
      [[ $(msi_content "$files/$file") == "$(msi_content "$root/msi/$file")" ]] ||
        differs "$file, made again from the release's executable" ;;
    ./*.rpm)
      [[ $(unsigned_rpm "$files/$file") == "$(unsigned_rpm "$again/$files/$file")" ]] ||
        differs "$file" ;;
    ./*-windows.zip)
      unsigned_zip "$PWD/$files/$file" "$root/zip-released"
      unsigned_zip "$again/$files/$file" "$root/zip-rebuilt"
      diff -r "$root/zip-released" "$root/zip-rebuilt" >/dev/null || differs "$file" ;;
    *) cmp -s "$files/$file" "$again/$files/$file" || differs "$file" ;;
  esac
done <<<"$rebuilt"
((differing == 0))
