# The targets of cmake/targets.txt, the one list of them, for `read -r` to
# take apart: in linux_targets the Linux processors, in windows_targets the
# Windows executables, each entry a line of the list without its system
# (preset, debian, machine, qemu, triplet, calls, align, load, options, cpu,
# compiler, about); and in linux_cross_packages the cross g++ of each Linux
# processor that does not run here as it is. Sourced by the scripts that
# build, ship and measure them.
# shellcheck disable=SC2034
linux_targets=() windows_targets=()
while read -r system line; do
  case $system in
    linux) linux_targets+=("$line") ;;
    windows) windows_targets+=("$line") ;;
  esac
done <"$(dirname "${BASH_SOURCE[0]}")/../cmake/targets.txt"
linux_cross_packages=()
for target in "${linux_targets[@]}"; do
  read -r _ _ _ qemu triplet _ <<<"$target"
  [[ $qemu == - ]] || linux_cross_packages+=("g++-$triplet")
done
