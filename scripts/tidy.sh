#!/usr/bin/env bash
# clang-tidy over every source, as each configuration it is built in: the
# Linux build's files (the clang preset's), the backend without a C library
# (with clang's compile commands, and parsed as each other processor's, so
# that every processor's own header is read too), the Windows tests, and the
# Win32 backend parsed as each Windows target with the cross toolchains'
# headers. One file a run, as many at once as there are processors. The
# compile commands come from builds of its own, configured and never built,
# so that it can run beside the steps that build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/targets.sh
for preset in tidy tidy-syscall tidy-windows; do
  cmake --preset "$preset" >/dev/null
done

# Each line: one run's arguments, the file and how it is compiled.
runs() {
  local file
  for file in $(git ls-files 'src/*.cc' 'tests/*.cc'); do
    grep -qF "\"file\": \"$PWD/$file\"" build/tidy/compile_commands.json &&
      echo "-p build/tidy $file"
  done
  for file in src/platform/linux/syscall/*.cc src/platform/freestanding/freestanding.cc; do
    echo "-p build/tidy-syscall $file"
  done
  local target "${target_columns[@]}" sysroot
  linux_targets_here
  for target in "${here_targets[@]}"; do
    target_fields "$target"
    [[ $qemu == - ]] && continue
    if ! clang --target="$triplet" -fsyntax-only -x c /dev/null 2>/dev/null; then
      echo "tidy: this clang knows no $triplet; its processor file is read where a newer one runs" >&2
      continue
    fi
    # The kernel's headers for it: its cross g++'s, or a cross kit's where
    # the host's Debian has no g++ for it.
    sysroot=
    if ! command -v "$triplet-g++" >/dev/null; then
      bash scripts/cross-kit.sh "$debian" "build/cross-kit/$debian" >&2
      sysroot="--sysroot=build/cross-kit/$debian/root"
    fi
    for file in src/platform/linux/syscall/{kernel,entry}_syscall.cc; do
      echo "$file -- --target=$triplet $sysroot -std=c++20 -fno-exceptions -Isrc" \
        "-DCLASSIFY_PROCESSOR_CALLS=\\\"platform/linux/syscall/arch/$calls.h\\\""
    done
  done
  for file in tests/wine_runner.cc tests/windows_*_test.cc; do
    echo "-p build/tidy-windows $file"
  done
  # The Win32 backend as each Windows executable: the one clang builds
  # (ARM's) is parsed with the x64 toolchain's C++ headers and mingw-w64's
  # Windows headers, as its build uses them.
  local headers cxx
  for target in "${windows_targets[@]}"; do
    target_fields "$target"
    headers=$triplet
    [[ $compiler == clang ]] && headers=x86_64-w64-mingw32
    cxx=$($headers-g++ -print-file-name=include)/c++
    for file in src/platform/win32/{platform,entry}_win32.cc; do
      echo "$file -- --target=$triplet -std=c++20 -Isrc" \
        "-isystem $cxx -isystem $cxx/$headers" \
        "-isystem /usr/share/mingw-w64/include"
    done
  done
}

runs | xargs -P "$(nproc)" -L 1 clang-tidy -quiet >build/clang-tidy.log 2>&1 ||
  { grep -E 'error|warning:' build/clang-tidy.log >&2; exit 1; }
