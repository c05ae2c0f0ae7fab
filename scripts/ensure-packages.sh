#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (as root).
# Where releases name a package differently, or lack it, a request names
# the choices, "a|b,c": the first whose packages (joined by ",") are all
# installed, else the first the archive has; an empty last choice ("a|")
# leaves the request to be met otherwise.
set -euo pipefail
# Callers run side by side (the Wine kits are made at once, two may want the
# same package): one at a time, each looking at what is installed only once
# the one before it is done, so that none meets apt's lock or installs twice.
if [[ $(id -u) -eq 0 ]]; then
  mkdir -p /run/lock
  exec {lock}>/run/lock/classify-ensure-packages.lock
  flock "$lock"
fi
installed() { dpkg -s "$@" >/dev/null 2>&1; }
in_archive() {
  local package
  for package in "$@"; do
    [[ $(apt-cache policy "$package" 2>/dev/null) == *"Candidate: "[0-9]* ]] || return 1
  done
}

missing=() choices=() updated=
update() {
  [[ -n $updated ]] && return 0
  [[ $(id -u) -eq 0 ]] || return 0
  apt-get update -qq && updated=1
}
for request in "$@"; do
  if [[ $request != *'|'* ]]; then
    installed "$request" || missing+=("$request")
    continue
  fi
  IFS='|' read -r -a choices <<<"$request|"
  met=
  for choice in "${choices[@]}"; do
    [[ -n $choice ]] && installed ${choice//,/ } && { met=1; break; }
  done
  [[ -n $met ]] && continue
  update || { echo "could not update the package lists" >&2; exit 1; }
  for choice in "${choices[@]}"; do
    [[ -z $choice ]] && { met=1; break; }
    in_archive ${choice//,/ } && { missing+=(${choice//,/ }) met=1; break; }
  done
  [[ -n $met ]] || { echo "the archive has none of: $request" >&2; exit 1; }
done
((${#missing[@]} == 0)) && exit 0
echo "== installing ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "these packages are missing and only root can install them: ${missing[*]}" >&2
  exit 1
fi
if ! { update &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" {lock}>&-; }; then
  echo "could not install: ${missing[*]}" >&2
  exit 1
fi
