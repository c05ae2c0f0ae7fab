#!/usr/bin/env bash
# Sets up, in DIR, the Wine that the tests run a Windows executable in, by
# the executable's name in cmake/targets.txt. For win32 and winarm64, a
# private Wine for a processor this machine cannot run, under QEMU's
# user-mode emulation:
#
#   bash scripts/wine-kit.sh win32|winarm64 DIR
#   then   DIR/run PROGRAM.exe [ARGUMENT...]   and   DIR/server -p|-k|-w
#
# For win64, where the host's Debian has no x64 Wine (Debian 14), one that
# runs here as it is, as the host's own would be:
#
#   bash scripts/wine-kit.sh win64 DIR
#   then   DIR/wine64 PROGRAM.exe [ARGUMENT...]   and   DIR/wineserver64
#
# Nothing is installed system-wide beyond QEMU and, for win32, the mingw zlib
# and gcc (which builds the kit's trap number fix): Debian's Wine for another
# architecture would pull in some 200 packages and replace amd64 ones, so its
# packages are only unpacked here, from the release scripts/lib/kit-apt.sh names.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/wine.sh"
source "$here/scripts/lib/kit-apt.sh"
source "$here/scripts/lib/targets.sh"
usage="usage: wine-kit.sh win32|winarm64|win64 DIR"
target=${1:?$usage}
dir=$(mkdir -p "${2:?$usage}" && cd "$2" && pwd)
root=$dir/root
fail() {
  echo "wine-kit.sh ($target): $*" >&2
  exit 1
}

[[ -x $dir/run || -x $dir/wine64 ]] && exit 0

# What each kit is made of: its emulator, Wine's loader, the packages, and
# what else the host needs to make it. The 32-bit Wine talks to a server of
# its own release, the 64-bit x86 one, which runs here as it is.
case $target in
  win32)
    arch=i386
    qemu=i386
    loader=wine
    libraries=$root/usr/lib/i386-linux-gnu
    packages=(wine32:i386 wine32-preloader:i386 libwine:i386 libc6:i386
      libgcc-s1:i386 libfreetype6:i386 libpng16-16:i386 zlib1g:i386
      libbrotli1:i386 wine64:amd64)
    host_packages=(libz-mingw-w64 gcc)
    ;;
  winarm64)
    arch=arm64
    qemu=aarch64
    loader=wine64
    libraries=$root/usr/lib/aarch64-linux-gnu
    packages=(wine64 wine64-preloader libwine libc6 libgcc-s1 libunwind8
      liblzma5 libfreetype6 libpng16-16 zlib1g libbrotli1)
    packages=("${packages[@]/%/:arm64}")
    host_packages=()
    ;;
  win64)
    arch=amd64
    qemu=
    loader=wine64
    libraries=$root/usr/lib/x86_64-linux-gnu
    # The host's C library serves it; the libraries it may lack are here.
    # Fontconfig too: a Wine that finds FreeType but not Fontconfig has no
    # font for its desktop, and each explorer.exe a console starts starts
    # another, without end.
    packages=(wine64 wine64-preloader libwine libunwind8 libfreetype6
      libfontconfig1 libexpat1 libpng16-16 libbrotli1 libx11-6 libx11-data
      libxext6 libxcb1 libxau6 libxdmcp6 libbsd0 libmd0)
    host_packages=(libz-mingw-w64)
    ;;
  *) fail "$usage" ;;
esac

# QEMU runs these programs without kernel support; binfmt_misc is not there,
# so whatever Wine starts must be pointed at QEMU explicitly (below).
if [[ -n $qemu ]]; then
  bash "$here/scripts/ensure-packages.sh" 'qemu-user-static|qemu-user' "${host_packages[@]}" ||
    fail "could not install QEMU ${host_packages[*]}"
  qemu=$(qemu_command "$qemu") || fail "no QEMU for $qemu"
else
  bash "$here/scripts/ensure-packages.sh" "${host_packages[@]}" ||
    fail "could not install ${host_packages[*]}"
fi

# Wine's loader and what it loads, unpacked into a root of its own.
kit_apt_setup "$dir" "$wine_kit_suite" "$wine_kit_mirror" "$arch"
kit_unpack "$dir" "$root" "${packages[@]}" ||
  fail "could not download the Wine packages from $wine_kit_mirror $wine_kit_suite"

# user32 loads zlib1.dll, and both Wine's boot and a report to a file or a
# pipe (for its code page conversion) load user32; the libwine package's
# installer step would have made it from the mingw build of zlib, as a DLL
# marked as Wine's own.
builtin_zlib() {  # mingw triplet, Wine's folder of the processor's DLLs
  local mingw_zlib=/usr/$1/lib/zlib1.dll
  {
    head -c 64 "$mingw_zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$mingw_zlib"
  } >"$libraries/wine/$2/zlib1.dll"
}

# Without a display a loadable FreeType makes explorer.exe start again and
# again, so a prefix never ends its boot: FreeType is hidden while the kit's
# prefix is made, and put back for the runs, which warn on every start
# without it.
hide_freetype() {
  mkdir -p "$dir/hidden"
  mv "$libraries"/libfreetype.so.6* "$dir/hidden/"
}
show_freetype() { mv "$dir"/hidden/* "$libraries/"; }

# Wine finds its server beside its loader, as "wineserver": this one.
server=$root/usr/lib/wine/wineserver
rm -f "$server"

if [[ $arch == amd64 ]]; then
  # It runs here as it is, over the host's C library and this root's other
  # libraries, and finds its own files from where it is. As the prefix's
  # boot needs FreeType hidden, a prefix is made once, and a run in a prefix
  # that is not made yet starts from a copy of it.
  builtin_zlib x86_64-w64-mingw32 x86_64-windows
  printf '#!/bin/sh\nexec %q "$@"\n' "$root/usr/lib/wine/wineserver64" >"$server"
  cp "$server" "$dir/wineserver64"
  # Fontconfig's configuration, of this kit's own: no fonts (a console needs
  # none), and no complaint about a system file it would not find.
  printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$dir/fonts.conf"
  cat >"$dir/wine64" <<WINE64
#!/bin/sh
export LD_LIBRARY_PATH='$libraries'\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}
export FONTCONFIG_FILE='$dir/fonts.conf'
prefix=\${WINEPREFIX:-\$HOME/.wine}
if [ ! -e "\$prefix/system.reg" ]; then
  mkdir -p "\$prefix" && cp -a '$dir/prefix/.' "\$prefix/"
fi
exec '$root/usr/lib/wine/wine64' "\$@"
WINE64
  chmod +x "$server" "$dir/wine64" "$dir/wineserver64"
  hide_freetype
  rm -rf "$dir/prefix"
  WINEPREFIX=$dir/prefix WINEDEBUG=-all timeout -k 5 300 \
    "$root/usr/lib/wine/wine64" wineboot --init >"$dir/prefix.log" 2>&1 &&
    WINEPREFIX=$dir/prefix timeout -k 5 60 "$dir/wineserver64" -w ||
    { rm -f "$dir/wine64"; fail "could not make the Wine prefix (see $dir/prefix.log)"; }
  # The prefix names the folder of the server that made it, which is gone: a
  # copy that kept the name would send every run to a server of its own,
  # not to the one the copy's first run starts (or the caller's, with -p).
  rm -f "$dir/prefix/wineserver"
  show_freetype
  exit 0
fi

# An empty cache, so that the loader finds its libraries in this root rather
# than through the host's cache (whose libraries may differ).
mkdir -p "$root/etc"
: >"$root/etc/ld.so.cache"

preload=
if [[ $arch == i386 ]]; then
  builtin_zlib i686-w64-mingw32 i386-windows

  # QEMU leaves the trap number of a fault at -1; this library puts it back
  # before Wine's signal handler reads it (see the file).
  gcc -m32 -shared -fPIC -nostdlib -fno-stack-protector -O2 \
    -o "$dir/trapno.so" "$here/tests/wine-win32/trapno.c" ||
    fail "could not build the trap number fix"
  preload="-E LD_PRELOAD='$dir/trapno.so'"
fi

# Wine runs its preloader for every new process: point it at QEMU.
preloader=$root/usr/lib/wine/$loader-preloader
rm -f "$preloader"
cat >"$preloader" <<PRELOADER
#!/bin/sh
exec $qemu -L '$root' $preload '$root/usr/lib/wine/$loader-preloader.static' "\$@"
PRELOADER
chmod +x "$preloader"

# The server, of the kit's release, where Wine starts it: beside its loader,
# as "wineserver". The 64-bit x86 one runs here as it is and serves 32-bit
# x86 processes as well; an ARM one runs in QEMU.
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINELOADERNOEXEC=1
server_emulator=
[[ $arch == arm64 ]] && server_emulator="$qemu -L '$root'"
cat >"$server" <<SERVER
#!/bin/sh
exec $server_emulator '$root/usr/lib/wine/wineserver64' "\$@"
SERVER
chmod +x "$server"
# What the kit's scripts run first: the caller's Wine variables cleared, but
# for a run's own traces and overrides.
clear_wine='for variable in $(env | sed -n "s/^\(WINE[A-Za-z0-9_]*\)=.*/\1/p"); do
  case $variable in WINEDEBUG|WINEDLLOVERRIDES) ;; *) unset "$variable" ;; esac
done'
cat >"$dir/server" <<SERVER
#!/bin/sh
$clear_wine
export WINEPREFIX='$dir/prefix'
exec '$server' "\$@"
SERVER
chmod +x "$dir/server"

# The prefix, made with FreeType hidden. Under QEMU about one first boot in ten
# never ends: one of the processes it starts dies inside the emulator
# ("uncaught target signal 11") and others wait for it, idle or spinning
# (services.exe, winedevice.exe, winedbg.exe). A boot that fails or takes
# too long (a good one takes 15 to 60 s) is stopped, with every process of
# the prefix, and made afresh, five times at most. So the whole setup is
# bounded, and nothing of a failed try is left running.
hide_freetype
[[ $arch == i386 ]] && export WINEARCH=win32
boot_limit=100
tries=5
stop_prefix() {
  timeout 30 "$dir/server" -k >/dev/null 2>&1 || true
  # Processes that never reached the server: this kit's own, in QEMU.
  pkill -KILL -f -- "$root/usr/lib/wine/" >/dev/null 2>&1 || true
  timeout 30 "$dir/server" -w >/dev/null 2>&1 || true
}
boot() {
  rm -rf "$WINEPREFIX"
  timeout -k 5 "$boot_limit" "$preloader" "$root/usr/lib/wine/$loader" \
    wineboot --init >>"$dir/prefix.log" 2>&1 &&
    timeout -k 5 60 "$dir/server" -w
}
: >"$dir/prefix.log"
for try in $(seq "$tries"); do
  started=$SECONDS
  if boot; then
    echo "wine-kit.sh ($target): prefix made in $((SECONDS - started)) s, try $try of $tries"
    break
  fi
  echo "wine-kit.sh ($target): try $try failed or hung after $((SECONDS - started)) s" >&2
  stop_prefix
  if ((try == tries)); then
    show_freetype
    fail "could not make the Wine prefix in $tries tries (see $dir/prefix.log)"
  fi
done
show_freetype

# The runner: one run at a time on the prefix (two at once can wait for
# Wine's five-minute start-up time-out), with neither the boot program nor
# the desktop. A run may ask for traces and further overrides (WINEDEBUG,
# WINEDLLOVERRIDES); every other Wine variable of its caller's is cleared.
# A program named by its Linux path is handed over by its drive path: under
# QEMU's view of the root, Wine cannot tell which drive holds a Linux path,
# and would name the program by a \\?\unix\ path that its own file calls do
# not take back.
cat >"$dir/run" <<RUN
#!/bin/sh
$clear_wine
export WINEPREFIX='$dir/prefix' WINEDEBUG="\${WINEDEBUG:--all}" WINELOADERNOEXEC=1
export WINEDLLOVERRIDES="wineboot.exe=d;explorer.exe=d\${WINEDLLOVERRIDES:+;\$WINEDLLOVERRIDES}"
case "\$1" in
/*) program="Z:\$(printf '%s' "\$1" | tr / '\\\\')"; shift; set -- "\$program" "\$@" ;;
esac
exec flock '$dir/lock' '$preloader' '$root/usr/lib/wine/$loader' "\$@"
RUN
chmod +x "$dir/run"
