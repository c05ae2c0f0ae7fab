# The Linux processors of cmake/linux-processors.txt, the one list of them:
# one entry each in linux_targets, its fields as the list gives them
# (preset, debian, machine, qemu, triplet, calls, align, load, options, cpu,
# about), for `read -r` to take apart; and in linux_cross_packages the cross
# g++ of each that does not run here as it is. Sourced by the scripts that
# build, ship and measure them all.
# shellcheck disable=SC2034
linux_targets=()
while read -r line; do
  [[ $line == [a-z]* ]] && linux_targets+=("$line")
done <"$(dirname "${BASH_SOURCE[0]}")/../cmake/linux-processors.txt"
linux_cross_packages=()
for target in "${linux_targets[@]}"; do
  read -r _ _ _ qemu triplet _ <<<"$target"
  [[ $qemu == - ]] || linux_cross_packages+=("g++-$triplet")
done
