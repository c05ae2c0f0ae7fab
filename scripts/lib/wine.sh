# Sourced by the scripts that run Wine. The caller's Wine settings change
# nothing: every Wine variable is cleared; each script sets those it relies on.
for variable in $(compgen -e); do
  if [[ $variable == WINE* ]]; then unset "$variable"; fi
done

# The folder of a Windows executable's Wine kit (scripts/wine-kit.sh), made
# there first if it is not yet.
wine_kit() {  # the executable's name: win32, win64 or winarm64
  local kit=build/windows/wine-$1
  bash "$(dirname "${BASH_SOURCE[0]}")/../wine-kit.sh" "$1" "$kit" >&2 || return
  echo "$kit"
}

# Sets wine and wineserver to the x64 Wine's loader and server: the host's,
# or where its Debian has none (Debian 14), those of the win64 kit.
x64_wine() {
  wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
  [[ -x $wine ]] && return
  local kit
  kit=$(wine_kit win64) || return
  wine=$PWD/$kit/wine64 wineserver=$PWD/$kit/wineserver64
}
