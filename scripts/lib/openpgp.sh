# shellcheck shell=bash
# Sourced by the scripts that make or use the release's OpenPGP key: its
# fingerprint, and the signatures it makes.

# The fingerprint of the first key gpg lists for its arguments: --list-keys
# (the keyring's), --fingerprint KEY, or --show-keys FILE.
first_fingerprint() {  # gpg's arguments...
  gpg --batch --with-colons "$@" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}

# A detached signature of a file by CLASSIFY_OPENPGP_KEY: --no-armor for
# pacman's .sig, --armor (with --digest-algo SHA512) for the .asc files.
detach_sign() {  # file, signature, gpg's options...
  gpg --batch --yes --quiet --local-user "$CLASSIFY_OPENPGP_KEY" "${@:3}" \
    --detach-sign -o "$2" "$1"
}

# Signs RPMs inside, in place, by CLASSIFY_OPENPGP_KEY (rpmsign otherwise
# looks for a gpg2 that Debian does not have).
sign_rpms() {  # RPM...
  rpmsign --define "_gpg_name $CLASSIFY_OPENPGP_KEY" --define "__gpg $(command -v gpg)" \
    --addsign "$@" >/dev/null 2>&1
}
