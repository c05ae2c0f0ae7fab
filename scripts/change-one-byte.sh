#!/usr/bin/env bash
# Changes one byte of a file, the one in its middle, as a corrupted download
# or a forger would: for the checks that a signature or a sum then fails.
set -euo pipefail
python3 -c 'import sys
with open(sys.argv[1], "r+b") as file:
    file.seek(0, 2)
    middle = file.tell() // 2
    file.seek(middle)
    byte = file.read(1)[0]
    file.seek(middle)
    file.write(bytes([byte ^ 1]))' "$1"
