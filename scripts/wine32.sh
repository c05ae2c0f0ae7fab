#!/usr/bin/env bash
# Sets up, in DIR, a private 32-bit Wine that runs under QEMU's user-mode
# emulation, so that the tests can run the 32-bit Windows executable on a
# kernel that cannot start 32-bit programs itself (see wine-kit.sh):
#
#   bash scripts/wine32.sh DIR        then   DIR/run PROGRAM.exe [ARGUMENT...]
exec bash "$(dirname "$0")/wine-kit.sh" i386 "$@"
