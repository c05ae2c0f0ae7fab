#!/usr/bin/env bash
# Measures classify against the floor (the least any program can do here) and
# against what a user might write instead, and prints a table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh cmake g++ clang strace valgrind python3 binutils \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686

runs=${RUNS:-1000}
out=build/bench
mkdir -p "$out"
for preset in release clang win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target classify >/dev/null
done
gcc -O2 -static -o "$out/floor" bench/floor.c
gcc -O2 -o "$out/floor-dynamic" bench/floor.c
gcc -O2 -o "$out/stdio" bench/stdio.c
g++ -O2 -o "$out/harness" bench/harness.cc
# The interpreter itself, not a wrapper script in front of it.
python=$(python3 -c 'import sys; print(sys.executable)')
printf '3 5 2\r\n\r\n' >"$out/input"

# name, command as the harness takes it, and a dynamically linked equivalent
# for valgrind, which sees no allocation in a static program.
programs=(
  "classify build/release/classify build/clang/classify"
  "floor $out/floor $out/floor-dynamic"
  "stdio $out/stdio $out/stdio"
  "python $python,bench/classify.py $python,bench/classify.py"
)

# The native programs are timed interleaved in one loop. Python runs in a loop
# of its own: its 30 ms runs flush the caches that whatever runs next pays for.
native=()
for entry in "${programs[@]:0:3}"; do
  read -r name command _ <<<"$entry"
  native+=("$name=$command")
done
read -r name command _ <<<"${programs[3]}"
"$out/harness" "$runs" "$out/input" "${native[@]}" >"$out/times"
"$out/harness" $((runs / 10)) "$out/input" "$name=$command" >>"$out/times"

syscalls() {
  "$@" <"$out/input" 2>/dev/null | cat >/dev/null
  strace -f -qq -c -o "$out/syscalls" "$@" <"$out/input" | cat >/dev/null
  awk '$NF == "total" { print $4 }' "$out/syscalls"
}

allocations() {
  valgrind "$@" <"$out/input" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p'
}

stripped_size() {
  strip -o "$out/stripped" "$1" && stat -c %s "$out/stripped"
}

floor_us=$(awk '$1 == "floor" { print $2 }' "$out/times")
echo "Median wall time of $runs runs each ($((runs / 10)) for Python), stdin and stdout pipes, $(nproc) cores, $(date -u +%F)."
echo
echo "| program | wall time per run | ratio to floor | system calls | peak RSS | heap allocations | size (stripped) |"
echo "|---|---|---|---|---|---|---|"
for entry in "${programs[@]}"; do
  read -r name command dynamic <<<"$entry"
  read -r _ us rss < <(awk -v n="$name" '$1 == n' "$out/times")
  IFS=, read -r -a argv <<<"$command"
  IFS=, read -r -a dynamic_argv <<<"$dynamic"
  calls=$(syscalls "${argv[@]}")
  allocs=$(allocations "${dynamic_argv[@]}")
  if [[ $name == python ]]; then size="$(stat -c %s bench/classify.py) (script)"; else size=$(stripped_size "${argv[0]}"); fi
  ratio=$(awk -v a="$us" -v b="$floor_us" 'BEGIN { printf "%.3f", a / b }')
  echo "| $name | $us µs | $ratio | $calls | $rss KiB | $allocs | $size |"
done

echo
for target in win32 win64; do
  prefix=$([[ $target == win32 ]] && echo i686 || echo x86_64)
  "$prefix-w64-mingw32-strip" -o "$out/$target.exe" "build/$target/classify.exe"
  echo "classify.exe ($target, stripped): $(stat -c %s "$out/$target.exe") bytes"
done

# Skipping a 100 MB first line: both make 128-byte reads of the same file.
big="$out/first-line"
if [[ ! -f $big ]]; then
  { printf '3 5 2 '; head -c 104857600 /dev/zero | tr '\0' 'x'; printf '\n\n'; } >"$big"
fi
median_seconds() {
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" <"$big" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
classify_us=$(median_seconds build/release/classify)
dd_us=$(median_seconds dd bs=128 status=none)
echo
awk -v c="$classify_us" -v d="$dd_us" 'BEGIN {
  mb = 104857606 / 1048576
  printf "Skipping a 100 MB first line: classify %.0f MB/s, dd bs=128 %.0f MB/s, ratio %.2f\n",
    mb / (c / 1e6), mb / (d / 1e6), d / c }'
