# The targets of cmake/targets.txt, the one list of them: in linux_targets
# the Linux processors, in windows_targets the Windows executables, each
# entry a line of the list without its system; target_fields takes an entry
# apart by the columns' names, as the list's header line gives them. In
# linux_cross_packages, the cross g++ of each Linux processor that does not
# run here as it is. Sourced by the scripts that build, ship and measure
# them.
# shellcheck disable=SC2034
targets_list="$(dirname "${BASH_SOURCE[0]}")/../../cmake/targets.txt"
linux_targets=() windows_targets=()
while read -r system line; do
  case $system in
    linux) linux_targets+=("$line") ;;
    windows) windows_targets+=("$line") ;;
    '#system') read -r -a target_columns <<<"$line" ;;
  esac
done <"$targets_list"

# Sets a variable named as each column (preset, debian, machine, qemu, ...,
# about, which takes the rest of the line) to the entry's value. A function
# that calls it declares them local first: local "${target_columns[@]}".
target_fields() {  # an entry of linux_targets or windows_targets
  read -r "${target_columns[@]}" <<<"$1"
}

linux_cross_packages=()
for target in "${linux_targets[@]}"; do
  target_fields "$target"
  [[ $qemu == - ]] && continue
  # g++/clang-19: clang 19 with lld and LLVM's binary tools where the
  # archive has no g++ for it (scripts/ensure-packages.sh takes the first
  # that it has). A g++ the archive lacks leaves the processor unbuilt here
  # (Debian 14 has none for MIPS), which linux_targets_here tells.
  case $compiler in
    g++/clang*)
      suffix=${compiler#g++/clang}
      linux_cross_packages+=("g++-$triplet|clang$suffix,lld$suffix,llvm$suffix")
      unset suffix ;;
    *) linux_cross_packages+=("g++-$triplet|") ;;
  esac
done

# Fills here_targets with the Linux targets this host has a compiler for,
# in the list's order: this machine's own, and each other processor whose
# g++, or the clang its line names after g++, is installed. Called after
# the packages are.
linux_targets_here() {
  local target "${target_columns[@]}"
  here_targets=()
  for target in "${linux_targets[@]}"; do
    target_fields "$target"
    if [[ $qemu == - ]] || command -v "$triplet-g++" >/dev/null ||
      { [[ $compiler == g++/clang* ]] && command -v "clang++${compiler#g++/clang}" >/dev/null; }; then
      here_targets+=("$target")
    fi
  done
}

# The entry of the Linux processor that runs here as it is, this machine's.
host_target() {
  local target "${target_columns[@]}"
  for target in "${linux_targets[@]}"; do
    target_fields "$target"
    [[ $qemu == - ]] && { echo "$target"; return; }
  done
}

# The host's QEMU for a processor, by QEMU's name for it. Debian 12 and 13
# name the static programs -static; Debian 14's are all static, and have no
# such names.
qemu_command() {  # QEMU's name for the processor
  command -v "qemu-$1-static" || command -v "qemu-$1"
}

# The QEMU that runs a preset's programs here: the one its build found (a
# cross kit's, where it has one), else the host's.
qemu_program() {  # preset, QEMU's name for the processor
  local found
  found=$(sed -n 's/^CLASSIFY_QEMU:INTERNAL=//p' "build/$1/CMakeCache.txt" 2>/dev/null || true)
  [[ -n $found ]] && { echo "$found"; return; }
  qemu_command "$2"
}

# The strip of a preset's build: the one its configure found or was given.
strip_program() {  # preset
  sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "build/$1/CMakeCache.txt"
}
