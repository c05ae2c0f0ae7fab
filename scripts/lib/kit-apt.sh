# Debian's archive as the scripts reach it, named once: its mirror, the
# release each kind of kit takes its packages from, and an apt of a kit's
# own. Sourced by the kit scripts and by test-on-debian.sh.
#
# The kits' packages come from one named release whatever the host runs,
# through an apt configuration of the kit's own (its sources, architectures,
# lists and cache in the kit's folder), so a kit is the same on every host
# and the host's dpkg and apt settings are left as they were.
# shellcheck disable=SC2034

debian_mirror=${CLASSIFY_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# The Wine kits: Debian 12's Wine boots in QEMU's user mode, where Debian
# 13's ARM Wine dies at every boot. When Debian 12 leaves the main archive,
# its packages stay at http://archive.debian.org/debian: set
# wine_kit_mirror to that.
wine_kit_suite=bookworm
wine_kit_mirror=$debian_mirror

# The cross kit: a processor's C and C++ runtime and the QEMU that runs it,
# where the host's Debian has no cross g++ for it (Debian 12 has none for
# loong64). Debian 13 is the first release with them, from its GCC 14.
cross_kit_suite=trixie
cross_kit_gcc=14
cross_kit_mirror=$debian_mirror

# kit_apt_setup DIR SUITE MIRROR ARCHITECTURES: an apt of the kit's own in
# DIR/apt, for the host's amd64 and the comma-separated ARCHITECTURES, then
# kit_apt COMMAND... runs apt-get with it.
kit_apt_setup() {
  kit_apt_dir=$1/apt kit_apt_architectures=$4
  mkdir -p "$kit_apt_dir/lists/partial" "$kit_apt_dir/cache/archives/partial"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $3 $2 main" \
    >"$kit_apt_dir/sources.list"
  : >"$kit_apt_dir/status"
}
kit_apt() {
  timeout 600 apt-get -q -o Dir::Etc::SourceList="$kit_apt_dir/sources.list" \
    -o Dir::Etc::SourceParts=/nonexistent -o Dir::Etc::Preferences=/dev/null \
    -o Dir::Etc::PreferencesParts=/nonexistent -o Dir::State="$kit_apt_dir" \
    -o Dir::State::Lists="$kit_apt_dir/lists" -o Dir::State::status="$kit_apt_dir/status" \
    -o Dir::Cache="$kit_apt_dir/cache" -o APT::Architecture=amd64 \
    -o APT::Architectures="amd64,$kit_apt_architectures" -o APT::Sandbox::User=root "$@"
}

# kit_unpack DIR ROOT PACKAGE...: the packages downloaded into DIR/debs and
# unpacked into ROOT, their installers' steps not run.
kit_unpack() {
  local dir=$1 root=$2 deb
  shift 2
  mkdir -p "$dir/debs" "$root"
  { kit_apt update -qq >/dev/null &&
    (cd "$dir/debs" && kit_apt download "$@" >/dev/null 2>&1); } || return 1
  for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
}
