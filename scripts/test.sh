#!/usr/bin/env bash
# Installs what the tests need, builds every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every file the builds stamp carries the commit's time.
source scripts/release-stamp.sh

# The host's package architectures and sources, which the tests must leave
# as they found them (the Wine kits fetch their packages on their own).
host_packaging() {
  dpkg --print-foreign-architectures
  cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true
}
host_packaging_before=$(host_packaging)

bash scripts/ensure-packages.sh cmake g++ clang clang-format clang-tidy \
  libgtest-dev libclang-rt-dev valgrind strace binutils \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 man-db dpkg-dev mandoc \
  groff-base gdb lintian locales googletest qemu-user-static lld llvm \
  g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabihf \
  g++-riscv64-linux-gnu g++-s390x-linux-gnu g++-powerpc64le-linux-gnu

sources=$(find src tests bench -name '*.cc' -o -name '*.h' -o -name '*.c' | sort)

# Each step's heading, with the time the run has taken so far.
step() {
  echo "== $* ($((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

step "the manual page: both formatters find nothing to say"
manual_lint=$({ mandoc -T lint -W all doc/classify.1 &&
  groff -man -ww -z doc/classify.1; } 2>&1 || echo "(a formatter failed)")
[[ -z $manual_lint ]] || { echo "$manual_lint" >&2; exit 1; }

step "the Markdown files' relative links all lead somewhere"
bash scripts/check-links.sh

step "format"
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources

# With the tests asked for: a build configured before GoogleTest was there
# (the Quick start's) would otherwise keep building none.
for preset in release clang sanitize; do
  step "build and test: $preset"
  cmake --preset "$preset" -DCLASSIFY_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done

# Every other Linux processor: its programs and tests run in QEMU's user mode.
source scripts/linux-targets.sh
for target in "${linux_targets[@]}"; do
  read -r preset _ _ qemu _ <<<"$target"
  [[ $qemu == - ]] && continue
  step "build and test: $preset, in qemu-$qemu-static"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done

step "Windows executables under Wine, the 32-bit and ARM ones in QEMU"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
bash scripts/wine32.sh build/windows/wine32
bash scripts/wine-arm64.sh build/windows/wine-arm64
ctest --preset windows

step "release files: made, each package unpacked, run and linted, and made again"
bash scripts/release.sh
bash scripts/check-release.sh

step "a first build: plain configure without GoogleTest, then install"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake -S . -B build/plain -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build build/plain --target classify -j "$(nproc)" >/dev/null
cmake --install build/plain --prefix "$root/plain" >/dev/null
test -f "$root/plain/share/man/man1/classify.1.gz"
printf '1 2 3\n\n' | "$root/plain/bin/classify" | cmp - <(printf '0pryamokutna\r\n')

step "fuzz the reader and the messages file"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_reader fuzz_messages -j "$(nproc)"
# New inputs go to a scratch folder; the repo keeps its small seed corpora
# (the messages file's with the shipped translation beside them).
fuzz() {  # target, seed folders
  local target=$1
  shift
  rm -rf "build/fuzz/found-$target" && mkdir -p "build/fuzz/found-$target"
  "build/fuzz/tests/$target" -max_total_time=30 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$target-" "build/fuzz/found-$target" "$@" \
    2>"build/fuzz/$target.log" ||
    { tail -40 "build/fuzz/$target.log" >&2; exit 1; }
  echo "$target: $(grep -E '^stat::number_of_executed_units' "build/fuzz/$target.log")"
}
fuzz fuzz_reader tests/fuzz/corpus
fuzz fuzz_messages tests/fuzz/messages examples/uk

step "clang-tidy"
# The Linux build's files, the backend without a C library (configured with
# clang for its compile commands, and parsed as each other processor's), the
# Windows tests, and the Win32 backend parsed as each Windows target.
cmake -S . -B build/tidy-linux -DCMAKE_CXX_COMPILER=clang++ -DCLASSIFY_TESTS=OFF >/dev/null
{ run-clang-tidy -quiet -p build/clang -j "$(nproc)" "$PWD/(src|tests)/" &&
  clang-tidy -quiet -p build/tidy-linux src/platform/linux/syscall/*.cc \
    src/platform/freestanding/freestanding.cc &&
  bash scripts/tidy-linux.sh &&
  clang-tidy -quiet -p build/windows tests/wine_runner.cc tests/windows_*_test.cc &&
  bash scripts/tidy-win32.sh; } >build/clang-tidy.log 2>&1 ||
  { grep -E 'error|warning:' build/clang-tidy.log >&2; exit 1; }

step "the host's package architectures and sources are as they were"
diff <(echo "$host_packaging_before") <(host_packaging) >&2

step "all checks passed"
