# shellcheck shell=bash
# Sourced by the scripts that make or use the release's OpenPGP key.

# The fingerprint of the first key gpg lists for its arguments: --list-keys
# (the keyring's), --fingerprint KEY, or --show-keys FILE.
first_fingerprint() {  # gpg's arguments...
  gpg --batch --with-colons "$@" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
