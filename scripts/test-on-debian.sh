#!/usr/bin/env bash
# Runs the README's commands as a new user meets them: the Quick start's
# first, the Building section's for the Linux program's tests, and the
# Quick start's test command, each found by the marker before its block. In a
# fresh minimal Debian RELEASE (bookworm, trixie, ...) made from Debian's
# archive, with this tree's last commit cloned into it. As root:
#
#   bash scripts/test-on-debian.sh RELEASE
#
# The root is made in build/debian-RELEASE, inside mount and process
# namespaces of this script's own, so that nothing it mounts or starts
# outlives it; the root is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/kit-apt.sh"
release=${1:?usage: test-on-debian.sh RELEASE}
mirror=$debian_mirror
root=$here/build/debian-$release

bash "$here/scripts/ensure-packages.sh" debootstrap git
rm -rf "$root"
mkdir -p "$root"

# The README's commands, each the shell block after its marker: the Quick
# start's two, and the Building section's for the Linux program's tests.
readme_block() {  # the marker's text
  local block
  block=$(sed -n "/^<!-- $1 -->\$/,/^\`\`\`\$/p" "$here/README.md")
  [[ $(sed -n 2p <<<"$block") == '```sh' && $(wc -l <<<"$block") -ge 4 ]] ||
    { echo "test-on-debian.sh: no shell block after <!-- $1 --> in the README" >&2; exit 1; }
  sed '1,2d;$d' <<<"$block"
}
build_and_run=$(readme_block "quick start: build and run")
test_all=$(readme_block "quick start: test")
build_with_tests=$(readme_block "building: the Linux program and its tests")

# Everything below runs in the namespaces. Whatever ends this script ends
# them first, with every process in them, and only then is the root removed.
inside=
finish() {
  if [[ -n $inside ]]; then
    # unshare ignores SIGTERM while it waits; on SIGKILL its child dies too.
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  rm -rf "$root" "$root.debootstrap.log" "$root.building.log"
}
trap finish EXIT
trap 'exit 130' INT TERM
unshare --mount --pid --fork --kill-child --propagation private bash -s -- \
  "$root" "$release" "$mirror" "$here" "$build_and_run" "$build_with_tests" \
  "$test_all" <<'INSIDE' &
set -euo pipefail
root=$1 release=$2 mirror=$3 tree=$4 build_and_run=$5 build_with_tests=$6 test_all=$7
started=$SECONDS
echo "== $release: a minimal root from $mirror"
# A release newer than this debootstrap knows is made as unstable is.
script=/usr/share/debootstrap/scripts/$release
[[ -e $script ]] || script=/usr/share/debootstrap/scripts/sid
debootstrap --variant=minbase --include=git,ca-certificates "$release" \
  "$root" "$mirror" "$script" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The archive serves testing's Release past its Valid-Until date, which a
# user's current mirror would not: apt is told not to check the date (the
# signatures it still checks).
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/90classify-valid-until"
# The root a mount of its own, as a machine's is: the tests make mount
# namespaces there.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mkdir -p "$root/source"
mount --bind -o ro "$tree" "$root/source"
echo "== $release: root made in $((SECONDS - started)) s"

# As a new user: root's shell in a clone of the last commit, nothing else of
# this machine's environment, and no one to answer a package's questions.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/classify && $1"
}
chroot "$root" git clone -q /source /root/classify

# The numbers are typed once the program is there, as a user would: nothing
# before it may read them. A build that fails makes no program: an hour at
# most.
type_numbers() {
  for ((waited = 0; waited < 3600; waited++)); do
    [[ -x $root/root/classify/build/release/classify ]] && break
    sleep 1
  done
  sleep 1
  printf '3 5 2\n\n'
}
started=$SECONDS
echo "== $release: $build_and_run"
answer=$(type_numbers | in_root "$build_and_run" | tail -1) ||
  { echo "test-on-debian.sh: the Quick start's first command failed" >&2; exit 1; }
[[ $answer == $'2Kvadratna\r' ]] ||
  { echo "test-on-debian.sh: the program answered '$answer'" >&2; exit 1; }
echo "== $release: built and answered in $((SECONDS - started)) s"

# Then the Building section's commands, where the Quick start left the
# build.
started=$SECONDS
echo "== $release: the README's build with the tests"
in_root "set -e; $build_with_tests" </dev/null >"$root.building.log" 2>&1 ||
  { tail -40 "$root.building.log" >&2; exit 1; }
echo "== $release: built and tested as Building says in $((SECONDS - started)) s"

started=$SECONDS
echo "== $release: $test_all"
in_root "$test_all </dev/null" ||
  { echo "test-on-debian.sh: the test command failed" >&2; exit 1; }
echo "== $release: all tests passed in $((SECONDS - started)) s"
INSIDE
inside=$!
wait "$inside"
