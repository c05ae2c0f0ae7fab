#!/usr/bin/env bash
# clang-tidy over the Linux calls made without a C library, parsed as each
# processor's, so that every processor's own header is read too. The build of
# this machine's processor is checked with the rest of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/linux-targets.sh
for target in "${linux_targets[@]}"; do
  read -r _ _ _ qemu triplet <<<"$target"
  [[ $qemu == - ]] && continue
  clang-tidy -quiet src/platform/linux/syscall/kernel_syscall.cc \
    src/platform/linux/syscall/entry_syscall.cc -- \
    --target="$triplet" -std=c++20 -fno-exceptions -Isrc
done
