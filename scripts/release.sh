#!/usr/bin/env bash
# Makes the release of the version in VERSION, signed, into
# build/release-files (doc/releasing.md says how to make one):
#
#   bash scripts/release.sh               signed with the maintainer's keys
#   bash scripts/release.sh --unsigned    the same files with no signature,
#                                         to compare a release with
#
#   classify_VERSION_ARCH.deb      a Debian package for each architecture
#                                  of cmake/targets.txt, by
#                                  Debian's name
#   classify-VERSION-PROCESSOR-linux.tar.gz
#                      the program, its manual page, LICENSE and README, for
#                      any distribution, for each processor as `uname -m`
#                      names it
#   classify-VERSION-1.ARCH.rpm    an RPM for each processor, by rpm's
#                                  name, signed inside
#   classify-VERSION-1-ARCH.pkg.tar.zst
#                      a pacman package for each processor a port of Arch
#                      Linux names, with its detached signature (.sig)
#   classify-VERSION-windows.zip   the three Windows executables, each with
#                                  an Authenticode signature
#   classify-VERSION-PRESET.msi    a Windows Installer package of each
#                                  executable Windows Installer has one for
#                                  (scripts/msi-package.sh), signed so too
#   classify-VERSION.tar.gz        the source, as `git archive` makes it
#                                  from the commit
#   SHA256SUMS                     over all of the above
#   winget/, scoop/                the winget manifests and Scoop's, naming
#                                  the MSIs and the zip at the release's
#                                  address (CLASSIFY_RELEASE_ADDRESS, the
#                                  project's by default) by their SHA-256
#                                  (scripts/windows-manifests.py)
#   SHA256SUMS.asc                 its detached OpenPGP signature
#   classify-archive-keyring.gpg   the OpenPGP public key that signed it,
#   classify-archive-keyring.asc   binary (apt's) and armored (rpm's, pacman's)
#   apt/                           an apt repository of the packages, with a
#                                  signed InRelease (scripts/apt-repository.sh)
#   rpm/                           a dnf and zypper repository of the RPMs,
#                                  its repomd.xml signed
#                                  (scripts/rpm-repository.sh)
#   pacman/                        a pacman repository for each processor,
#                                  its database signed
#                                  (scripts/pacman-repository.sh)
#
# The keys, which only the maintainer has:
#
#   CLASSIFY_OPENPGP_KEY       the fingerprint of the OpenPGP signing key,
#                              in gpg's keyring (GNUPGHOME, as gpg takes it)
#   CLASSIFY_AUTHENTICODE_CERT the code-signing certificate and its chain
#                              (PEM), for the Windows executables
#   CLASSIFY_AUTHENTICODE_KEY  that certificate's private key (PEM)
#   CLASSIFY_AUTHENTICODE_PASSWORD_FILE
#                              the file holding that key's password, if it
#                              has one
#
# It stops unless the version is a release's (not a development version,
# ~dev), CHANGELOG.md has a dated entry for it and packaging/changelog an
# entry for it, and unless this Debian builds every processor.
# CLASSIFY_RELEASE_CHECK=1 makes the files as a check of how they are made,
# never to publish: from a development version too, and of the processors
# this Debian builds. The same commit gives the same bytes
# but the signatures: every file's time is the commit's (SOURCE_DATE_EPOCH),
# its owner root, and the archives list their files in order.
# scripts/check-release.sh checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
source scripts/lib/openpgp.sh

stop() {
  echo "release.sh: $*" >&2
  exit 1
}
signed=1
case ${1-} in
  --unsigned) signed=0 ;;
  "") ;;
  *) stop "usage: release.sh [--unsigned]" ;;
esac

# Every processor of the list, unless told that the files are only a check:
# without those this Debian has no compiler for (Debian 14 has none for
# MIPS).
check=${CLASSIFY_RELEASE_CHECK-}
linux_targets_here
if ((${#here_targets[@]} < ${#linux_targets[@]})); then
  [[ -n $check ]] ||
    stop "this Debian cannot build every processor of cmake/targets.txt: make the release on Debian 12 or 13"
  echo "release.sh: without the processors this Debian has no compiler for, as CLASSIFY_RELEASE_CHECK asks" >&2
fi

# A release's version, which both changelogs give, unless the files are a
# check of a development version, which the Debian one gives as UNRELEASED.
if [[ $version == *~dev ]]; then
  [[ -n $check ]] ||
    stop "VERSION is $version, a development version: a release is made from the commit that sets VERSION to its version (doc/releasing.md)"
  echo "release.sh: the files of development version $version, as CLASSIFY_RELEASE_CHECK asks: not a release" >&2
  grep -q "^classify ($version) UNRELEASED;" packaging/changelog ||
    stop "packaging/changelog has no UNRELEASED entry for $version"
else
  grep -qE "^## \[${version//./\\.}\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$" CHANGELOG.md ||
    stop "CHANGELOG.md has no dated entry '## [$version] - YYYY-MM-DD'"
  grep -q "^classify ($version) unstable;" packaging/changelog ||
    stop "packaging/changelog has no entry for $version"
fi
if ((signed)); then
  for key in CLASSIFY_OPENPGP_KEY CLASSIFY_AUTHENTICODE_CERT CLASSIFY_AUTHENTICODE_KEY; do
    [[ -n ${!key-} ]] || stop "$key is not set (doc/releasing.md), nor --unsigned given"
  done
else
  unset CLASSIFY_OPENPGP_KEY CLASSIFY_AUTHENTICODE_CERT CLASSIFY_AUTHENTICODE_KEY
fi
[[ -z $(git status --porcelain --untracked-files=no 2>/dev/null) ]] ||
  echo "release.sh: the tree has uncommitted changes, which the source archive (the commit's) lacks" >&2

# Each build brought up to date before it is packed: configured here,
# without the tests, where the test command's steps have not made it.
build() {  # preset, the build's options...
  [[ -f build/$1/CMakeCache.txt ]] ||
    cmake --preset "$1" -DCLASSIFY_TESTS=OFF >/dev/null
  cmake --build --preset "$1" -j "$(nproc)" "${@:2}" >/dev/null
}
out=build/release-files
rm -rf "$out"
mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The zip, its executables signed as cpack stages them
# (cmake/authenticode.cmake).
build windows
cpack --preset windows >/dev/null
cp "build/windows/classify-$version-windows.zip" "$out/"
# An MSI of each executable the zip holds, where Windows Installer has a
# package for it, signed as the executables are.
(cd "$stage" && cmake -E tar xf "$OLDPWD/$out/classify-$version-windows.zip")
msis=()
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  [[ $msi == - ]] ||
    msis+=("$(bash scripts/msi-package.sh "$preset" "$stage/classify-$version/$preset/classify.exe" "$out")")
done
rm -rf "$stage/classify-$version"
cmake "-DCLASSIFY_AUTHENTICODE_FILES=$(IFS=';' && echo "${msis[*]}")" -P cmake/authenticode.cmake

# A folder named as the archive, with the stripped program in it.
tarball() {
  local preset=$1 processor=$2
  local name="classify-$version-$processor-linux"
  mkdir "$stage/$name"
  "$(strip_program "$preset")" -o "$stage/$name/classify" "build/$preset/classify"
  chmod 0755 "$stage/$name/classify"
  install -m 0644 doc/classify.1 LICENSE README.md "$stage/$name/"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$name" |
    gzip -9n >"$out/$name.tar.gz"
}
for target in "${here_targets[@]}"; do
  target_fields "$target"
  suffix=-$preset
  [[ $preset == release ]] && suffix=
  build "$preset" --target classify
  cpack --preset "deb$suffix" >/dev/null
  cp "build/$preset/$(deb_file "$debian")" "$out/"
  # cpack's RPM generator tells on standard error which build file it wrote
  # for rpmbuild.
  cpack --preset "rpm$suffix" >"$stage/cpack.log" 2>&1 ||
    { cat "$stage/cpack.log" >&2; stop "cpack could not make the RPM of $preset"; }
  cp "build/$preset/$(rpm_file "$rpm")" "$out/"
  [[ $pacman == - ]] || bash scripts/pacman-package.sh "$preset" "$out" >/dev/null
  tarball "$preset" "$machine"
done

git archive --format=tar --prefix="classify-$version/" HEAD | gzip -9n >"$out/classify-$version.tar.gz"

# The RPMs signed inside, as rpm and dnf check them; the pacman packages
# beside, as pacman does.
if ((signed)); then
  sign_rpms "$out"/*.rpm || stop "rpmsign could not sign the RPMs with $CLASSIFY_OPENPGP_KEY"
  for package in "$out"/*.pkg.tar.zst; do
    detach_sign "$package" "$package.sig" --no-armor
  done
fi

(cd "$out" && sha256sum -- *.deb *.rpm *.pkg.tar.zst *.tar.gz *.zip *.msi >SHA256SUMS)
python3 scripts/windows-manifests.py "$out" "$release_address" "$version" "$summary" \
  "$publisher" "$licence"
bash scripts/apt-repository.sh "$out/apt" "$out"/*.deb
bash scripts/rpm-repository.sh "$out/rpm" "$out"/*.rpm
bash scripts/pacman-repository.sh "$out/pacman" "$out"/*.pkg.tar.zst
if ((signed)); then
  detach_sign "$out/SHA256SUMS" "$out/SHA256SUMS.asc" --digest-algo SHA512 --armor
  gpg --batch --export --export-options export-minimal "$CLASSIFY_OPENPGP_KEY" \
    >"$out/classify-archive-keyring.gpg"
  gpg --batch --armor --export --export-options export-minimal "$CLASSIFY_OPENPGP_KEY" \
    >"$out/classify-archive-keyring.asc"
  echo "signed by the OpenPGP key $(first_fingerprint --fingerprint "$CLASSIFY_OPENPGP_KEY")"
fi
ls "$out"
