#!/usr/bin/env bash
# Sets up, in DIR, a private 64-bit ARM Wine that runs under QEMU's user-mode
# emulation, so that the tests can run the ARM64 Windows executable here
# (see wine-kit.sh):
#
#   bash scripts/wine-arm64.sh DIR    then   DIR/run PROGRAM.exe [ARGUMENT...]
exec bash "$(dirname "$0")/wine-kit.sh" arm64 "$@"
