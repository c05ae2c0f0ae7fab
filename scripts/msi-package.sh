#!/usr/bin/env bash
# Makes the Windows Installer package of a Windows executable, into the
# folder named, and prints its path:
#
#   bash scripts/msi-package.sh PRESET PROGRAM.exe FOLDER [VERSION]
#
# (VERSION, VERSION's by default, packs the executable as another version,
# for the check that a later version replaces an earlier one.)
# PRESET is the executable's name in cmake/targets.txt, whose msi column
# gives the package's platform: classify-VERSION-PRESET.msi installs
# classify.exe and LICENSE.txt per machine into Program Files\classify (the
# 32-bit Program Files for the 32-bit x86 executable), and adds that folder
# to the system PATH, taking it away on removal. wixl builds it from
# packaging/classify.wxs; msibuild adds what wixl cannot write: the PATH
# entry and its actions, and the summary's package code.
#
# A later version replaces an earlier one (the upgrade code is the
# executable's, the product code the version's), and the same package
# installed twice changes nothing. The codes come from the version, the
# commit and the executable's name, the files' times and the package's
# from SOURCE_DATE_EPOCH (wixl and msibuild run at that time, by faketime):
# the same executable gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
usage="usage: msi-package.sh PRESET PROGRAM.exe FOLDER [VERSION]"
name=${1:?$usage}
program=$(realpath "${2:?$usage}")
folder=${3:?$usage}
version=${4:-$version}
for target in "${windows_targets[@]}"; do
  target_fields "$target"
  [[ $preset == "$name" ]] && break
done
[[ $preset == "$name" ]] || { echo "msi-package.sh: no Windows executable $name in cmake/targets.txt" >&2; exit 1; }

# The codes Windows Installer tells packages apart by, each a name-based
# UUID in the project's own namespace: the upgrade code names the
# executable, the product code its version, the package code the commit.
code() { python3 -c 'import sys, uuid
print(str(uuid.uuid5(uuid.UUID("76eaeb34-1b95-457c-bc84-1858eeb6dc3c"), sys.argv[1])).upper())' "$1"; }
commit=$(git rev-parse HEAD 2>/dev/null || echo "$SOURCE_DATE_EPOCH")
case $msi in
  Intel) wixl_arch=x86 program_files=ProgramFilesFolder win64=no ;;
  x64) wixl_arch=x64 program_files=ProgramFiles64Folder win64=yes ;;
  *) echo "msi-package.sh: $name has no MSI platform in cmake/targets.txt" >&2; exit 1 ;;
esac

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$program" "$stage/classify.exe"
# The licence as Windows users read it, with CR LF line ends.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
# The clock alone at the commit's time: faketime would move the files'
# times by as much as the clock (NO_FAKE_STAT keeps them), by a shift that
# depends on when it runs.
at_commit=(env TZ=UTC NO_FAKE_STAT=1 faketime "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')")
package=$stage/classify.msi
# wixl takes the files by names relative to where it runs: the stage's.
wxs=$PWD/packaging/classify.wxs
(cd "$stage" && "${at_commit[@]}" wixl -a "$wixl_arch" -o "$package" \
  -D Version="$version" -D VersionNumbers="${version%~dev}" -D About="$about" -D Summary="$summary" -D Homepage="$homepage" \
  -D Publisher="$publisher" -D Licence="$licence" \
  -D UpgradeCode="$(code "upgrade $name")" -D ProductCode="$(code "product $name $version")" \
  -D ComponentCode="$(code "component $name")" -D ProgramFiles="$program_files" \
  -D Win64="$win64" "$wxs")
# The folder at the end of the system PATH ("=-*": set on install, taken
# away on removal, the machine's), with the standard actions that write it.
{
  printf 'Environment\tName\tValue\tComponent_\n'
  printf 's72\tl255\tL255\ts72\n'
  printf 'Environment\tEnvironment\n'
  printf 'PATH\t=-*PATH\t[~];[INSTALLDIR]\tProgram\n'
} >"$stage/Environment.idt"
sequence() { echo "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('$1', $2)"; }
"${at_commit[@]}" msibuild "$package" -i "$stage/Environment.idt" \
  -q "$(sequence RemoveEnvironmentStrings 3300)" -q "$(sequence WriteEnvironmentStrings 5200)" \
  -s classify "$publisher" "$msi;1033" "{$(code "package $name $version $commit")}"
mkdir -p "$folder"
cp "$package" "$folder/classify-$version-$name.msi"
echo "$folder/classify-$version-$name.msi"
