# The Linux processors of cmake/linux-processors.txt, the one list of them:
# one entry each in linux_targets, its fields as the list gives them
# (preset, debian, machine, qemu, triplet, calls, align, load, options,
# about), for `read -r` to take apart. Sourced by the scripts that build,
# ship and measure them all.
# shellcheck disable=SC2034
linux_targets=()
while read -r line; do
  [[ $line == [a-z]* ]] && linux_targets+=("$line")
done <"$(dirname "${BASH_SOURCE[0]}")/../cmake/linux-processors.txt"
