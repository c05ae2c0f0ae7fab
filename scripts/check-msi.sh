#!/usr/bin/env bash
# Checks the release's MSIs with Wine's own msiexec, as a Windows user meets
# them:
#
#   bash scripts/check-msi.sh RELEASE-FILES
#
# For each MSI, in a new prefix of the x64 Wine (the host's, or its kit's
# where the host has none), each run quiet (/qn):
#   - the package made of the same executable as the previous version is
#     installed, then this one over it: one entry in the installed
#     programs, of this version, and the folder once at the end of the
#     system PATH; installed again, nothing changes;
#   - a new cmd.exe finds classify by PATH: the x64 program answers there,
#     and gives the division report with exit code 1; the 32-bit x86 one,
#     which this Wine cannot run, is found there by cmd.exe's own search of
#     PATH and run in the 32-bit Wine (scripts/wine-kit.sh), whose prefix
#     has no desktop for msiexec to install into;
#   - removed, it leaves neither the file nor the PATH entry nor the entry in
#     the installed programs, and PATH is as it was before.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
source scripts/lib/wine.sh
files=${1:?usage: check-msi.sh RELEASE-FILES}
work=$(mktemp -d "$PWD/build/check-msi.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
x64_wine
trap '[[ -z ${WINEPREFIX-} ]] || "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "check-msi.sh: $*" >&2
  exit 1
}
# The version before this one: the changelog's newest dated entry that is
# not this version's.
previous=$(sed -n 's/^## \[\([0-9.]*\)\] - [0-9-]*$/\1/p' CHANGELOG.md | grep -vxF "$version" | head -1)
[[ -n $previous ]] || fail "CHANGELOG.md names no version before $version"
# Installed programs show an MSI's version, which is the version's numbers.
shown_version=${version%~dev}

# PATH's entries, one a line. Wine's msiexec leaves behind the separator
# of an entry it takes away, an empty entry, which Windows skips.
path_entries() { tr ';' '\n' <<<"$1" | sed '/^$/d'; }
windows_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }
run() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }
system_path() {
  run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
    sed -n 's/^ *PATH *REG_[A-Z_]*SZ *//p'
}
# Each "installed programs" entry named classify, in both views of the
# registry, as "version" lines.
installed_entries() {
  local view
  for view in 64 32; do
    run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:$view |
      awk '/^HKEY/ { name = ""; version = "" }
        /^ *DisplayName / { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
        /^ *DisplayVersion / { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
        name == "classify" && version != "" { print version; name = "" }'
  done
}
msiexec() {  # log, msiexec's arguments...
  local log=$work/$1
  shift
  "$wine" msiexec "$@" /qn >"$log" 2>&1 || fail "msiexec $* failed: $(cat "$log")"
}

printf '3 5 2\r\n\r\n' >"$work/input"
printf '1 1 0\r\n\r\n' >"$work/division"
# What removal leaves: no entry in the installed programs, no file, PATH's
# entries as before.
removed() {  # what was removed
  [[ -z $(installed_entries) ]] || fail "$1 removed, classify is still installed: $(installed_entries)"
  [[ ! -e $installed_folder ]] || [[ -z $(ls -A "$installed_folder") ]] ||
    fail "$1 removed, files are left in $folder"
  [[ $(path_entries "$(system_path)") == "$(path_entries "$before")" ]] ||
    fail "$1 removed, PATH is not as before: $(system_path)"
  echo "msi ($preset): PATH after $1 is removed: $(system_path)"
}

for target in "${windows_targets[@]}"; do
  target_fields "$target"
  [[ $msi == - ]] && continue
  package=$files/classify-$version-$preset.msi
  export WINEPREFIX=$work/prefix-$preset
  folder='C:\Program Files\classify\' installed_folder="Program Files/classify"
  [[ $msi == Intel ]] && folder='C:\Program Files (x86)\classify\' installed_folder="Program Files (x86)/classify"
  installed_folder=$WINEPREFIX/drive_c/$installed_folder
  "$wine" wineboot --init >"$work/boot.log" 2>&1 || fail "Wine could not make a prefix: $(cat "$work/boot.log")"
  before=$(system_path)
  [[ -n $before && $before != *classify* ]] || fail "PATH before the install: $before"
  echo "msi ($preset): PATH before: $before"

  # Installed, and found by PATH from a folder without it, in a new cmd.exe.
  msiexec install /i "$(windows_path "$package")"
  [[ $(installed_entries) == "$shown_version" ]] || fail "$version is not the one entry installed: $(installed_entries)"
  [[ $(system_path) == "$before;$folder" ]] || fail "PATH after the install does not end in the folder: $(system_path)"
  echo "msi ($preset): PATH after the install: $(system_path)"
  if [[ $msi == Intel ]]; then
    # cmd.exe's own search of PATH, as it would start the program.
    found=$(run cmd /c 'cd /d C:\ && for %i in (classify.exe) do @echo %~$PATH:i')
    [[ $found == "${folder}classify.exe" ]] || fail "cmd.exe does not find classify by PATH: $found"
    echo "msi ($preset): cmd.exe finds classify by PATH: $found"
    kit=$(wine_kit win32)
    answer=$("$kit/run" "$installed_folder/classify.exe" <"$work/input" | od -An -c | tr -s ' ')
    [[ $answer == ' 2 K v a d r a t n a \r \n' ]] ||
      fail "the installed program did not answer in the 32-bit Wine: $answer"
    echo "msi ($preset): that classify.exe, run in the 32-bit Wine, answers 2Kvadratna"
  else
    answer=$("$wine" cmd /c "cd /d C:\\ && classify < $(windows_path "$work/input")" 2>/dev/null |
      od -An -c | tr -s ' ')
    [[ $answer == ' 2 K v a d r a t n a \r \n' ]] || fail "classify found by PATH did not answer: $answer"
    status=0
    "$wine" cmd /c "cd /d C:\\ && classify < $(windows_path "$work/division")" \
      >"$work/division.out" 2>"$work/division.err" || status=$?
    grep -q '^Exception EDivByZero in module classify.exe at [0-9A-F]\{8\}\.' "$work/division.err" &&
      grep -q '^Division by zero\.' "$work/division.err" && ((status == 1)) ||
      fail "classify found by PATH gave no division report (exit $status): $(cat "$work/division.err")"
    echo "msi ($preset): classify found by PATH answers 2Kvadratna, and to 1 1 0: $(head -1 "$work/division.err" | tr -d '\r')"
  fi
  msiexec remove /x "$(windows_path "$package")"
  removed "$version"

  # The previous version, then this one over it, then this one again. (Wine's
  # cmd.exe stops looking at an empty PATH entry, which the removal of the
  # earlier version leaves in Wine: the lookup is checked above.)
  bash scripts/msi-package.sh "$preset" "build/windows/$preset/classify.exe" \
    "$work/older" "$previous" >/dev/null
  msiexec install-older /i "$(windows_path "$work/older/classify-$previous-$preset.msi")"
  [[ $(installed_entries) == "$previous" ]] || fail "$previous is not the one entry installed: $(installed_entries)"
  msiexec upgrade /i "$(windows_path "$package")"
  msiexec install-again /i "$(windows_path "$package")"
  [[ $(installed_entries) == "$shown_version" ]] ||
    fail "$version over $previous does not leave one entry of $version: $(installed_entries)"
  [[ $(path_entries "$(system_path)") == "$(path_entries "$before;$folder")" ]] ||
    fail "PATH after the upgrade is not the folder once at its end: $(system_path)"
  echo "msi ($preset): PATH after $previous, then $version, then $version again: $(system_path)"
  echo "msi ($preset): installed programs: classify $(installed_entries)"
  msiexec remove-upgraded /x "$(windows_path "$package")"
  removed "the upgraded $version"
  "$wineserver" -k 2>/dev/null || true
done
