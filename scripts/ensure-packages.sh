#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (as root).
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0
echo "== installing ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "these packages are missing and only root can install them: ${missing[*]}" >&2
  exit 1
fi
if ! { apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
  echo "could not install: ${missing[*]}" >&2
  exit 1
fi
