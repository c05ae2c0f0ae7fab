#!/usr/bin/env bash
# Sets up, in DIR, a private 32-bit Wine that runs under QEMU's user-mode
# emulation, so that the tests can run the 32-bit Windows executable on a
# kernel that cannot start 32-bit programs itself:
#
#   bash scripts/wine32.sh DIR        then   DIR/run PROGRAM.exe [ARGUMENT...]
#
# Nothing is installed system-wide beyond QEMU, the i386 architecture (for
# downloading) and the mingw zlib: Debian's 32-bit Wine would pull in some
# 200 packages and replace amd64 ones, so its packages are only unpacked here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "${1:?usage: wine32.sh DIR}" && cd "$1" && pwd)
root=$dir/root
fail() {
  echo "wine32.sh: $*" >&2
  exit 1
}

[[ -x $dir/run ]] && exit 0

# QEMU runs i386 programs without kernel support; binfmt_misc is not there,
# so whatever Wine starts must be pointed at QEMU explicitly (below).
bash "$here/scripts/ensure-packages.sh" qemu-user-static libz-mingw-w64 gcc ||
  fail "could not install QEMU and the mingw zlib"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386 && apt-get update -qq ||
    fail "could not add the i386 architecture"
fi

# Wine's 32-bit loader and what it loads, unpacked into a root of its own.
packages=(wine32 wine32-preloader libwine libc6 libgcc-s1 libfreetype6
  libpng16-16 zlib1g libbrotli1)
mkdir -p "$dir/debs" "$root"
download() {
  (cd "$dir/debs" && timeout 600 apt-get download -q "${packages[@]/%/:i386}" >/dev/null 2>&1)
}
download || { timeout 600 apt-get update -qq && download; } ||
  fail "could not download the 32-bit Wine packages"
for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done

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
} >"$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"

# An empty cache, so that the 32-bit loader finds its libraries in this root
# rather than through the host's cache (whose 32-bit C library may differ).
mkdir -p "$root/etc"
: >"$root/etc/ld.so.cache"

# QEMU leaves the trap number of a fault at -1; this library puts it back
# before Wine's signal handler reads it (see the file).
gcc -m32 -shared -fPIC -nostdlib -fno-stack-protector -O2 \
  -o "$dir/trapno.so" "$here/tests/wine32/trapno.c" ||
  fail "could not build the trap number fix"

# Wine runs its preloader for every new 32-bit process: point it at QEMU.
preloader=$root/usr/lib/wine/wine-preloader
rm -f "$preloader"
cat >"$preloader" <<PRELOADER
#!/bin/sh
exec qemu-i386-static -L '$root' -E LD_PRELOAD='$dir/trapno.so' '$root/usr/lib/wine/wine-preloader.static' "\$@"
PRELOADER
chmod +x "$preloader"

# The prefix. Without a display a loadable FreeType makes explorer.exe start
# again and again, so it is hidden while the prefix is made (runs need it: a
# warning on every run otherwise). Under QEMU about one first boot in ten
# never ends: one of the processes it starts dies inside the emulator
# ("uncaught target signal 11") and others wait for it, idle or spinning
# (services.exe, winedevice.exe, winedbg.exe). A boot that fails or takes
# too long (a good one takes 15 to 60 s) is stopped, with every process of
# the prefix, and made afresh, five times at most. So the whole setup is
# bounded, and nothing of a failed try is left running.
freetype=("$root"/usr/lib/i386-linux-gnu/libfreetype.so.6*)
mkdir -p "$dir/hidden"
mv "${freetype[@]}" "$dir/hidden/"
export WINEPREFIX=$dir/prefix WINEARCH=win32 WINEDEBUG=-all WINELOADERNOEXEC=1
server=/usr/lib/wine/wineserver64
boot_limit=100
tries=5
stop_prefix() {
  timeout 30 "$server" -k >/dev/null 2>&1 || true
  # Processes that never reached the server: this kit's own, in QEMU.
  pkill -KILL -f -- "$root/usr/lib/wine/" >/dev/null 2>&1 || true
  timeout 30 "$server" -w >/dev/null 2>&1 || true
}
boot() {
  rm -rf "$WINEPREFIX"
  timeout -k 5 "$boot_limit" "$preloader" "$root/usr/lib/wine/wine" \
    wineboot --init >>"$dir/prefix.log" 2>&1 &&
    timeout -k 5 60 "$server" -w
}
: >"$dir/prefix.log"
for try in $(seq "$tries"); do
  started=$SECONDS
  if boot; then
    echo "wine32.sh: prefix made in $((SECONDS - started)) s, try $try of $tries"
    break
  fi
  echo "wine32.sh: try $try failed or hung after $((SECONDS - started)) s" >&2
  stop_prefix
  if ((try == tries)); then
    mv "$dir"/hidden/* "$root/usr/lib/i386-linux-gnu/"
    fail "could not make the Wine prefix in $tries tries (see $dir/prefix.log)"
  fi
done
mv "$dir"/hidden/* "$root/usr/lib/i386-linux-gnu/"

# The runner: one run at a time on the prefix (two at once can wait for
# Wine's five-minute start-up time-out), with neither the boot program nor
# the desktop. A run may ask for traces and further overrides.
cat >"$dir/run" <<RUN
#!/bin/sh
export WINEPREFIX='$dir/prefix' WINEDEBUG="\${WINEDEBUG:--all}" WINELOADERNOEXEC=1
export WINEDLLOVERRIDES="wineboot.exe=d;explorer.exe=d\${WINEDLLOVERRIDES:+;\$WINEDLLOVERRIDES}"
exec flock '$dir/lock' '$preloader' '$root/usr/lib/wine/wine' "\$@"
RUN
chmod +x "$dir/run"
