#!/usr/bin/env bash
# Installs what the tests need, builds every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ clang clang-format clang-tidy libgtest-dev libclang-rt-14-dev
  valgrind strace binutils g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  echo "== installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "these packages are missing and only root can install them: ${missing[*]}" >&2
    exit 1
  fi
  if ! { apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
    echo "could not install: ${missing[*]}" >&2
    exit 1
  fi
fi

sources=$(find src tests -name '*.cc' -o -name '*.h' | sort)

echo "== format"
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources

for preset in release clang sanitize; do
  echo "== build and test: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done

echo "== Windows executables, the 64-bit one under Wine"
for preset in win64 win32 windows-tests; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
done
ctest --preset windows-tests

echo "== fuzz the reader"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_reader -j "$(nproc)"
# New inputs go to a scratch folder; the repo keeps its small seed corpus.
rm -rf build/fuzz/found && mkdir -p build/fuzz/found
build/fuzz/fuzz_reader -max_total_time=30 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/found tests/fuzz/corpus 2>build/fuzz/fuzz.log ||
  { tail -40 build/fuzz/fuzz.log >&2; exit 1; }
grep -E '^stat::number_of_executed_units' build/fuzz/fuzz.log

echo "== clang-tidy"
run-clang-tidy -quiet -p build/clang -j "$(nproc)" "$PWD/(src|tests)/" >build/clang-tidy.log 2>&1 ||
  { grep -E 'error|warning:' build/clang-tidy.log >&2; exit 1; }

echo "== all checks passed"
