#!/usr/bin/env bash
# Sets up, in DIR, a private Wine for a processor this machine cannot run,
# under QEMU's user-mode emulation, so that the tests can run the Windows
# executable built for it. scripts/wine32.sh (32-bit x86) and
# scripts/wine-arm64.sh (64-bit ARM) name the two kits:
#
#   bash scripts/wine-kit.sh i386|arm64 DIR
#   then   DIR/run PROGRAM.exe [ARGUMENT...]   and   DIR/server -p|-k|-w
#
# Nothing is installed system-wide beyond QEMU and, for i386, the mingw zlib
# and gcc (which builds the kit's trap number fix): Debian's Wine for another
# architecture would pull in some 200 packages and replace amd64 ones, so its
# packages are only unpacked here. They come from
# one named Debian release whatever the host runs, through an apt
# configuration of the kit's own (its sources, architectures, lists and
# cache in DIR/apt), so the kit is the same on every host and the host's
# dpkg and apt settings are left as they were.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/clear-wine.sh"
usage="usage: wine-kit.sh i386|arm64 DIR"
arch=${1:?$usage}
dir=$(mkdir -p "${2:?$usage}" && cd "$2" && pwd)
root=$dir/root
fail() {
  echo "wine-kit.sh ($arch): $*" >&2
  exit 1
}

[[ -x $dir/run ]] && exit 0

# What each kit is made of: its emulator, Wine's loader, the packages, and
# what else the host needs to make it. The 32-bit Wine talks to a server of
# its own release, the 64-bit x86 one, which runs here as it is.
case $arch in
  i386)
    qemu=qemu-i386-static
    loader=wine
    libraries=$root/usr/lib/i386-linux-gnu
    packages=(wine32:i386 wine32-preloader:i386 libwine:i386 libc6:i386
      libgcc-s1:i386 libfreetype6:i386 libpng16-16:i386 zlib1g:i386
      libbrotli1:i386 wine64:amd64)
    host_packages=(libz-mingw-w64 gcc)
    ;;
  arm64)
    qemu=qemu-aarch64-static
    loader=wine64
    libraries=$root/usr/lib/aarch64-linux-gnu
    packages=(wine64 wine64-preloader libwine libc6 libgcc-s1 libunwind8
      liblzma5 libfreetype6 libpng16-16 zlib1g libbrotli1)
    packages=("${packages[@]/%/:arm64}")
    host_packages=()
    ;;
  *) fail "$usage" ;;
esac

# QEMU runs these programs without kernel support; binfmt_misc is not there,
# so whatever Wine starts must be pointed at QEMU explicitly (below).
bash "$here/scripts/ensure-packages.sh" qemu-user-static "${host_packages[@]}" ||
  fail "could not install QEMU ${host_packages[*]}"

# The release the Wines come from: Debian 12's boots in QEMU's user mode,
# where Debian 13's ARM Wine dies at every boot.
suite=bookworm
mirror=${CLASSIFY_DEBIAN_MIRROR:-http://deb.debian.org/debian}
apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
  "$mirror $suite main" >"$apt_dir/sources.list"
: >"$apt_dir/status"
kit_apt() {
  timeout 600 apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts=/nonexistent -o Dir::Etc::Preferences=/dev/null \
    -o Dir::Etc::PreferencesParts=/nonexistent -o Dir::State="$apt_dir" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::State::status="$apt_dir/status" \
    -o Dir::Cache="$apt_dir/cache" -o APT::Architecture=amd64 \
    -o APT::Architectures="amd64,$arch" -o APT::Sandbox::User=root "$@"
}

# Wine's loader and what it loads, unpacked into a root of its own.
mkdir -p "$dir/debs" "$root"
download() {
  (cd "$dir/debs" && kit_apt download "${packages[@]}" >/dev/null 2>&1)
}
{ kit_apt update -qq >/dev/null && download; } ||
  fail "could not download the Wine packages from $mirror $suite"
for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done

# An empty cache, so that the loader finds its libraries in this root rather
# than through the host's cache (whose libraries may differ).
mkdir -p "$root/etc"
: >"$root/etc/ld.so.cache"

preload=
if [[ $arch == i386 ]]; then
  # user32 loads zlib1.dll, and both Wine's boot and a report to a file or a
  # pipe (for its code page conversion) load user32; the libwine package's
  # installer step would have made it from the mingw build of zlib, as a DLL
  # marked as Wine's own.
  mingw_zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
  {
    head -c 64 "$mingw_zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$mingw_zlib"
  } >"$libraries/wine/i386-windows/zlib1.dll"

  # QEMU leaves the trap number of a fault at -1; this library puts it back
  # before Wine's signal handler reads it (see the file).
  gcc -m32 -shared -fPIC -nostdlib -fno-stack-protector -O2 \
    -o "$dir/trapno.so" "$here/tests/wine32/trapno.c" ||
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
server=$root/usr/lib/wine/wineserver
server_emulator=
[[ $arch == arm64 ]] && server_emulator="$qemu -L '$root'"
rm -f "$server"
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

# The prefix. Without a display a loadable FreeType makes explorer.exe start
# again and again, so it is hidden while the prefix is made (runs need it: a
# warning on every run otherwise). Under QEMU about one first boot in ten
# never ends: one of the processes it starts dies inside the emulator
# ("uncaught target signal 11") and others wait for it, idle or spinning
# (services.exe, winedevice.exe, winedbg.exe). A boot that fails or takes
# too long (a good one takes 15 to 60 s) is stopped, with every process of
# the prefix, and made afresh, five times at most. So the whole setup is
# bounded, and nothing of a failed try is left running.
freetype=("$libraries"/libfreetype.so.6*)
mkdir -p "$dir/hidden"
mv "${freetype[@]}" "$dir/hidden/"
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
    echo "wine-kit.sh ($arch): prefix made in $((SECONDS - started)) s, try $try of $tries"
    break
  fi
  echo "wine-kit.sh ($arch): try $try failed or hung after $((SECONDS - started)) s" >&2
  stop_prefix
  if ((try == tries)); then
    mv "$dir"/hidden/* "$libraries/"
    fail "could not make the Wine prefix in $tries tries (see $dir/prefix.log)"
  fi
done
mv "$dir"/hidden/* "$libraries/"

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
