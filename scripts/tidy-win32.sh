#!/usr/bin/env bash
# clang-tidy over the Win32 backend, parsed as each Windows target with the
# cross toolchain's headers. The freestanding helpers are left out: they
# define the C library's own functions, under the C library's names.
set -euo pipefail
cd "$(dirname "$0")/.."
for target in x86_64 i686; do
  gcc_dir=$(ls -d /usr/lib/gcc/$target-w64-mingw32/*-win32 | head -1)
  cxx=$gcc_dir/include/c++
  # shellcheck disable=SC2086
  clang-tidy -quiet src/platform/win32/platform_win32.cc \
    src/platform/win32/entry_win32.cc -- \
    --target=$target-w64-mingw32 -std=c++20 -Isrc \
    -isystem "$cxx" -isystem "$cxx/$target-w64-mingw32" \
    -isystem /usr/$target-w64-mingw32/include
done
