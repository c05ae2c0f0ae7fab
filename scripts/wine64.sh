#!/usr/bin/env bash
# Sets up, in DIR, the x64 Wine for a host whose Debian has none (Debian 14
# has no Wine), so that the tests can run the x64 Windows executable as
# they do with the host's own (see wine-kit.sh):
#
#   bash scripts/wine64.sh DIR    then   DIR/wine64 PROGRAM.exe [ARGUMENT...]
exec bash "$(dirname "$0")/wine-kit.sh" amd64 "$@"
