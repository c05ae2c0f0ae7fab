#!/usr/bin/env bash
# Measures classify against the floor (the least a C-library program can do
# here), against the same program built over the C library, and against what
# a user might write instead, and prints a table. Every ratio is the median of
# ratios of runs made side by side, which holds on a shared machine whose
# speed swings; the absolute times are for orientation only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/targets.sh
bash scripts/ensure-packages.sh cmake g++ clang strace valgrind python3 binutils \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 lld llvm 'wine64|' 'qemu-user-static|qemu-user'

runs=${RUNS:-1000}
out=build/bench
mkdir -p "$out"
for preset in release clang; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target classify >/dev/null
done
# The Windows executables as the windows build makes them, for the zip.
[[ -f build/windows/CMakeCache.txt ]] || cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
# The same program over the C library, linked statically: the release build
# before it needed none.
cmake -S . -B "$out/glibc" -DCMAKE_CXX_COMPILER=g++ -DCLASSIFY_TESTS=OFF \
  -DCLASSIFY_FREESTANDING=OFF -DCLASSIFY_STATIC=ON >/dev/null
cmake --build "$out/glibc" --target classify >/dev/null
gcc -O2 -static -o "$out/floor" bench/floor.c
gcc -O2 -o "$out/floor-dynamic" bench/floor.c
gcc -O2 -o "$out/stdio" bench/stdio.c
g++ -O2 -o "$out/harness" bench/harness.cc
# The interpreter itself, not a wrapper script in front of it.
python=$(python3 -c 'import sys; print(sys.executable)')
printf '3 5 2\r\n\r\n' >"$out/input"

# name, command as the harness takes it, and what valgrind counts the heap
# of (it sees no allocation in a static C-library program; the program
# without a C library has no allocator at all, which valgrind confirms).
programs=(
  "floor $out/floor $out/floor-dynamic"
  "classify build/release/classify build/release/classify"
  "classify-glibc $out/glibc/classify build/clang/classify"
  "stdio $out/stdio $out/stdio"
  "python $python,bench/classify.py $python,bench/classify.py"
)

# The native programs are timed interleaved in one loop, the floor first as
# the reference of the ratios. Python runs in a loop of its own with the
# floor: its 30 ms runs flush the caches that whatever runs next pays for.
native=()
for entry in "${programs[@]:0:4}"; do
  read -r name command _ <<<"$entry"
  native+=("$name=$command")
done
read -r name command _ <<<"${programs[4]}"
"$out/harness" "$runs" "$out/input" "${native[@]}" >"$out/times"
"$out/harness" $((runs / 10)) "$out/input" "floor=$out/floor" "$name=$command" |
  grep -v '^floor ' >>"$out/times"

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

echo "Median of $runs runs each ($((runs / 10)) for Python), stdin and stdout pipes, $(date -u +%F), on $(nproc) cores of $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)."
echo "Ratio: median over rounds of (run time / the floor's run time in the same round)."
echo
echo "| program | ratio to floor | wall time per run | system calls | peak RSS | heap allocations | size (stripped) |"
echo "|---|---|---|---|---|---|---|"
for entry in "${programs[@]}"; do
  read -r name command dynamic <<<"$entry"
  read -r _ us rss ratio < <(awk -v n="$name" '$1 == n' "$out/times")
  IFS=, read -r -a argv <<<"$command"
  IFS=, read -r -a dynamic_argv <<<"$dynamic"
  calls=$(syscalls "${argv[@]}")
  allocs=$(allocations "${dynamic_argv[@]}")
  if [[ $name == python ]]; then size="$(stat -c %s bench/classify.py) (script)"; else size=$(stripped_size "${argv[0]}"); fi
  echo "| $name | $ratio | $us µs | $calls | $rss KiB | $allocs | $size |"
done

echo
# Windows start-up: each executable that ships (cmake/targets.txt's, the
# stripped copy its build makes for the zip) against the least console
# program (bench/least_program_windows.cc, linked the same way and stripped
# too), both under Wine with a prefix and a server that stay up between
# runs, so that a run pays only for its own process: the x64 pair under
# wine64, the others under the Wine in QEMU that the tests run them in
# (scripts/wine-kit.sh).
wine_runs=${WINE_RUNS:-40}
source scripts/lib/wine.sh
export WINEDEBUG=-all
windows_row() {  # name, qemu
  local name=$1 qemu=$2 stripped=build/windows/$1/stripped
  local run prefix server under kit wine wineserver
  cmake --build "build/windows/$name" --target least_program >/dev/null
  case $qemu in
    -) x64_wine
       run=$wine prefix=$PWD/$out/wine64 server=$wineserver under="\`wine64\`" ;;
    *) kit=$(wine_kit "$name")
       under="the 32-bit Wine in QEMU"
       [[ $qemu == aarch64 ]] && under="the ARM Wine in QEMU"
       run=$kit/run prefix=$PWD/$kit/prefix server=$kit/server ;;
  esac
  # The first run makes the prefix; the harness warms both up again. Its
  # server is waited out, so that one that stays up can start.
  printf '3 5 2\r\n\r\n' | WINEPREFIX=$prefix $run "$stripped/least_program.exe" >/dev/null 2>&1
  WINEPREFIX=$prefix $server -w
  WINEPREFIX=$prefix $server -p
  ratio=$(WINEPREFIX=$prefix "$out/harness" --times-only "$wine_runs" "$out/input" \
    "least_program=${run// /,},$stripped/least_program.exe" \
    "classify=${run// /,},$stripped/classify.exe" |
    awk '$1 == "classify" { print $4 }')
  WINEPREFIX=$prefix $server -k
  echo "| $name, under $under | $ratio | $(stat -c %s "$stripped/classify.exe") |"
}
echo "Windows start-up, classify.exe against the least console program, median of $wine_runs pairwise ratios:"
echo
echo "| executable | ratio to the least program | size (stripped) |"
echo "|---|---|---|"
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  windows_row "$preset" "$qemu"
done
echo

# Skipping a 100 MB first line, 128 bytes a read: the program without a C
# library against the one over it, and dd bs=128 over the same file; runs
# side by side, median of the pairwise ratios.
big="$out/first-line"
if [[ ! -f $big ]]; then
  { printf '3 5 2 '; head -c 104857600 /dev/zero | tr '\0' 'x'; printf '\n\n'; } >"$big"
fi
microseconds() {
  local start end
  start=$(date +%s%N)
  "$@" <"$big" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
# The three take turns at going first: a run that follows another finds the
# file's pages warmer.
: >"$out/skip"
for round in $(seq 21); do
  case $((round % 3)) in
    0) a=$(microseconds build/release/classify); b=$(microseconds "$out/glibc/classify"); c=$(microseconds dd bs=128 status=none) ;;
    1) b=$(microseconds "$out/glibc/classify"); c=$(microseconds dd bs=128 status=none); a=$(microseconds build/release/classify) ;;
    2) c=$(microseconds dd bs=128 status=none); a=$(microseconds build/release/classify); b=$(microseconds "$out/glibc/classify") ;;
  esac
  echo "$a $b $c" >>"$out/skip"
done
awk '{ free[NR] = $1; glibc[NR] = $2; dd[NR] = $3; a[NR] = $1 / $2; b[NR] = $1 / $3 }
  function median(v, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int((n + 1) / 2)]
  }
  END {
    n = NR; mb = 104857606 / 1048576
    printf "Skipping a 100 MB first line: classify %.0f MB/s; time ratio to classify-glibc %.3f, to dd bs=128 %.3f (medians of %d pairs)\n",
      mb / (median(free, n) / 1e6), median(a, n), median(b, n), n
  }' "$out/skip"
