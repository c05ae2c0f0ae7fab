#!/usr/bin/env bash
# clang-tidy over the Win32 backend, parsed as each Windows target with the
# cross toolchains' headers. The freestanding helpers are left out: they
# define the C library's own functions, under the C library's names.
set -euo pipefail
cd "$(dirname "$0")/.."
# The ARM one is parsed with the x64 toolchain's C++ headers and mingw-w64's
# Windows headers, as its build uses them.
for target in x86_64 i686 aarch64; do
  headers=$target
  [[ $target == aarch64 ]] && headers=x86_64
  cxx=$($headers-w64-mingw32-g++ -print-file-name=include)/c++
  # shellcheck disable=SC2086
  clang-tidy -quiet src/platform/win32/platform_win32.cc \
    src/platform/win32/entry_win32.cc -- \
    --target=$target-w64-mingw32 -std=c++20 -Isrc \
    -isystem "$cxx" -isystem "$cxx/$headers-w64-mingw32" \
    -isystem /usr/share/mingw-w64/include
done
