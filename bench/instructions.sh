#!/usr/bin/env bash
# Counts what a normal run costs on every Linux processor the program is
# built for: the instructions it executes and the system calls it makes,
# each under QEMU's user mode, beside the least program for the same job
# (bench/least_program_linux.cc), started and linked the same way. Counts,
# unlike times, are the same on every run and under emulation. The
# environment is a shell's: 40 variables. Prints a Markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/targets.sh
bash scripts/ensure-packages.sh cmake g++ 'qemu-user-static|qemu-user' \
  "${linux_cross_packages[@]}"

out=build/bench/count
mkdir -p "$out"
printf '3 5 2\n\n' >"$out/input"
environment=()
for i in $(seq 40); do environment+=("VARIABLE_$i=value of variable $i"); done

# Runs a program in QEMU as a shell would: input from a file, output to one.
run() {  # QEMU, program, QEMU's own options...
  local qemu=$1 program=$2
  shift 2
  env -i "${environment[@]}" "$qemu" "$@" "$program" <"$out/input" >"$out/output"
}

# One "Trace" line for each instruction executed, when each block holds one:
# -one-insn-per-tb from QEMU 8.1 on, -singlestep before (QEMU 10 no longer
# takes that name).
instructions() {  # QEMU, program
  local one_instruction_a_block=-singlestep
  [[ $("$1" -h) == *-one-insn-per-tb* ]] && one_instruction_a_block=-one-insn-per-tb
  run "$1" "$2" "$one_instruction_a_block" -d nochain,exec -D "$out/trace"
  grep -c '^Trace' "$out/trace"
}

# QEMU's trace of the program's calls, one line each, on standard error.
system_calls() {  # QEMU, program
  run "$1" "$2" -strace 2>"$out/calls"
  grep -cE '^[0-9]+ [a-z_0-9]+\(' "$out/calls"
}

linux_targets_here
echo "| processor | classify: instructions | least program | classify: system calls | least program | classify, stripped |"
echo "|---|---|---|---|---|---|"
for target in "${here_targets[@]}"; do
  target_fields "$target"
  # This machine's own program is counted in QEMU too.
  [[ $qemu == - ]] && qemu=x86_64
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target classify least_program >/dev/null
  qemu=$(qemu_program "$preset" "$qemu")
  program=build/$preset/classify
  least_program=build/$preset/least_program
  run "$qemu" "$program"
  cmp -s "$out/output" <(printf '2Kvadratna\r\n') ||
    { echo "$preset: the program's answer is wrong" >&2; exit 1; }
  "$(strip_program "$preset")" -o "$out/stripped" "$program"
  echo "| $debian | $(instructions "$qemu" "$program") |" \
    "$(instructions "$qemu" "$least_program") |" \
    "$(system_calls "$qemu" "$program") | $(system_calls "$qemu" "$least_program") |" \
    "$(stat -c %s "$out/stripped") B |"
done
