#!/usr/bin/env bash
# Installs what the tests need, then builds every target and runs every test,
# in steps:
#
#   bash scripts/test.sh              every step, in order
#   bash scripts/test.sh STEP...      the install, then the named steps alone
#   bash scripts/test.sh --list       the steps, each with what it checks
#
# It ends with a table of what each step took. doc/development.md says which
# step a change needs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every file the builds stamp carries the commit's time.
source scripts/lib/release-stamp.sh
source scripts/lib/targets.sh
source scripts/lib/openpgp.sh

# What the tests need, as doc/development.md lists it: these, and the cross
# g++ of every processor that does not run here as it is. Where releases
# differ, a package is given with its alternatives (see
# scripts/ensure-packages.sh): Debian 14 has no Wine (a kit's serves) and
# names QEMU's package qemu-user.
packages=(cmake g++ clang clang-format clang-tidy libgtest-dev libclang-rt-dev
  valgrind strace binutils g++-mingw-w64-x86-64 g++-mingw-w64-i686 'wine64|'
  man-db dpkg-dev mandoc groff-base gdb lintian locales googletest
  'qemu-user-static|qemu-user' lld llvm gpg gpg-agent gpgv sqv openssl
  osslsigncode apt-utils python3 rpm createrepo-c rpmlint libarchive-tools zstd
  pacman-package-manager makepkg dnf zypper wixl msitools faketime python3-yaml
  "${linux_cross_packages[@]}")

# The steps in their order, and what each checks. A Linux processor's step is
# named as its preset.
steps=(docs format release clang sanitize)
declare -A step_about=(
  [docs]="the manual page (both formatters find nothing to say), the Markdown files' relative links, the guide's lists of packages, processor files and helpers, what names the processors outside their list, the presets as scripts/presets.sh writes them"
  [format]="clang-format over every source"
  [release]="the release build (g++, without a C library) and its tests, valgrind's and gdb's included"
  [clang]="clang++, over the C library, dynamically linked, and its tests"
  [sanitize]="clang++ with AddressSanitizer and UndefinedBehaviorSanitizer, and its tests"
  [bench]="every processor's counts of instructions, system calls and bytes against bench/README.md's table"
  [windows]="the three Windows executables, and their tests under Wine (the 32-bit and ARM ones in QEMU)"
  [release-files]="the release files: made and signed with throwaway keys, each signature checked, each package unpacked, run and linted, the apt, dnf and zypper, and pacman repositories used by those clients, the MSIs installed by Wine's msiexec, the winget and Scoop manifests checked against their schemas, and all made again"
  [plain]="a first build: plain configure without GoogleTest, then install (the files doc/releasing.md lists)"
  [fuzz]="the reader and the messages file, fuzzed for 30 s each"
  [tidy]="clang-tidy over every source, as each configuration it is built in"
)
processor_steps() {
  local target "${target_columns[@]}"
  for target in "${linux_targets[@]}"; do
    target_fields "$target"
    [[ $qemu == - ]] && continue
    steps+=("$preset")
    step_about[$preset]="the $preset build (without a C library) and its tests, in QEMU ($qemu)"
  done
}
processor_steps
steps+=(bench windows release-files plain fuzz tidy)

if [[ ${1-} == --list ]]; then
  for name in "${steps[@]}"; do printf '%-14s %s\n' "$name" "${step_about[$name]}"; done
  exit 0
fi
for name in "$@"; do
  [[ -v step_about[$name] ]] || { echo "no step named $name (see --list)" >&2; exit 2; }
done

step_docs() {
  local manual_lint
  manual_lint=$({ mandoc -T lint -W all doc/classify.1 &&
    groff -man -ww -z doc/classify.1; } 2>&1 || echo "(a formatter failed)")
  [[ -z $manual_lint ]] || { echo "$manual_lint" >&2; return 1; }
  bash scripts/check-links.sh
  bash scripts/check-targets.sh
  bash scripts/check-guide.sh
  bash scripts/presets.sh --check
  # The guide's list of packages is this script's.
  diff <(printf '%s\n' "${packages[@]}") <(sed -n \
    '/^<!-- the test command.s packages -->$/,/^```$/{/^[<`]/d;p}' doc/development.md |
    tr ' ' '\n')
}

step_format() {
  local sources
  mapfile -t sources < <(find src tests bench -name '*.cc' -o -name '*.h' -o -name '*.c' | sort)
  clang-format --dry-run -Werror "${sources[@]}"
}

# A build and its tests. With the tests asked for: a build configured before
# GoogleTest was there (the Quick start's) would otherwise keep building none.
build_and_test() {
  cmake --preset "$1" -DCLASSIFY_TESTS=ON >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
  ctest --preset "$1" -j "$(nproc)"
}

# Stops a process and everything it started: each is held first, so that
# it starts nothing more.
stop_tree() {
  local child
  kill -STOP "$1" 2>/dev/null || return 0
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill -TERM "$1" && kill -CONT "$1"
}

# Waits for each of the background jobs named, and fails if any of them did.
wait_for() {
  local job failed=0
  for job in "$@"; do wait "$job" || failed=1; done
  return "$failed"
}

# The kits are fetched and booted (mostly waiting, or one process in QEMU)
# while the executables build.
step_windows() {
  local kits=()
  local target "${target_columns[@]}"
  for target in "${windows_targets[@]}"; do
    target_fields "$target"
    # The x64 Wine of a kit too, where the host's Debian has none.
    [[ $qemu == - && -x /usr/lib/wine/wine64 ]] && continue
    bash scripts/wine-kit.sh "$preset" "build/windows/wine-$preset" &
    kits+=($!)
  done
  cmake --preset windows -DCLASSIFY_TESTS=ON >/dev/null
  cmake --build --preset windows -j "$(nproc)"
  wait_for "${kits[@]}"
  ctest --preset windows
}

# The counts are exact, so the benchmark page's table must be today's. Its
# instructions and sizes are those of the compilers it names; where others
# build, only the system calls, which no compiler changes, are compared.
step_bench() {
  local counted documented page_compiler columns=2,5,6 target "${target_columns[@]}"
  counted=$(bash bench/instructions.sh)
  documented=$(sed -n '/^| processor | classify: instructions/,/^$/p' bench/README.md)
  # The rows of the processors this Debian builds.
  for target in "${linux_targets[@]}"; do
    target_fields "$target"
    [[ $counted == *"| $debian |"* ]] || documented=$(grep -vF "| $debian |" <<<"$documented")
  done
  page_compiler=$(sed -n 's/^<!-- bench: the table.s instructions and sizes are of g++ \([0-9]*\) -->$/\1/p' bench/README.md)
  [[ -n $page_compiler ]] || { echo "bench/README.md names no compiler before its table" >&2; return 1; }
  if [[ $(g++ -dumpversion) == "$page_compiler" ]]; then
    columns=1-
  else
    echo "bench: the page's instructions and sizes are g++ $page_compiler's; only system calls are compared"
  fi
  diff <(echo "$documented" | sed '/^$/d' | cut -d'|' -f"$columns") \
    <(echo "$counted" | cut -d'|' -f"$columns")
}

# Signed with throwaway keys made here, in a folder of the step's own: an
# OpenPGP key (no password, a day's life) and a self-made code-signing
# certificate, which check-release.sh checks the executables against.
step_release_files() {
  local keys=$PWD/build/release-keys
  rm -rf "$keys" && mkdir -p build && mkdir -m 0700 "$keys"
  (
    export GNUPGHOME=$keys/gnupg
    mkdir -m 0700 "$GNUPGHOME"
    trap 'gpgconf --kill gpg-agent' EXIT
    gpg --batch --quiet --passphrase '' --quick-gen-key \
      'classify test key <test@classify.invalid>' ed25519 sign 1d
    CLASSIFY_OPENPGP_KEY=$(first_fingerprint --list-keys)
    openssl req -x509 -newkey rsa:3072 -nodes -days 1 -subj '/CN=classify test' \
      -addext extendedKeyUsage=codeSigning -keyout "$keys/authenticode.key" \
      -out "$keys/authenticode.pem" 2>/dev/null
    export CLASSIFY_OPENPGP_KEY CLASSIFY_AUTHENTICODE_CERT=$keys/authenticode.pem \
      CLASSIFY_AUTHENTICODE_KEY=$keys/authenticode.key
    # A check of how the release files are made, from whichever version
    # VERSION holds, of the processors this Debian builds.
    export CLASSIFY_RELEASE_CHECK=1
    bash scripts/release.sh
    bash scripts/check-release.sh
  )
}

step_plain() {
  local root
  root=$(mktemp -d)
  cmake -S . -B build/plain -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
  cmake --build build/plain --target classify -j "$(nproc)" >/dev/null
  cmake --install build/plain --prefix "$root/plain" >/dev/null
  # What it installs is what doc/releasing.md says it installs.
  diff <(cd "$root/plain" && find . -type f | sed 's|^\./||' | sort) <(sed -n \
    '/^<!-- what cmake --install installs -->$/,/^```$/{/^[<`]/d;p}' doc/releasing.md)
  printf '1 2 3\n\n' | "$root/plain/bin/classify" | cmp - <(printf '0pryamokutna\r\n')
  rm -rf "$root"
}

step_fuzz() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target fuzz_reader fuzz_messages -j "$(nproc)"
  # New inputs go to a scratch folder; the repo keeps its small seed corpora
  # (the messages file's with the shipped translation beside them). The two
  # run side by side.
  local runs=()
  fuzz fuzz_reader tests/fuzz/corpus &
  runs+=($!)
  fuzz fuzz_messages tests/fuzz/messages examples/uk &
  runs+=($!)
  wait_for "${runs[@]}"
}
fuzz() {  # target, seed folders
  local target=$1
  shift
  rm -rf "build/fuzz/found-$target" && mkdir -p "build/fuzz/found-$target"
  "build/fuzz/tests/$target" -max_total_time=30 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$target-" "build/fuzz/found-$target" "$@" \
    2>"build/fuzz/$target.log" ||
    { tail -40 "build/fuzz/$target.log" >&2; return 1; }
  echo "$target: $(grep -E '^stat::number_of_executed_units' "build/fuzz/$target.log")"
}

step_tidy() {
  bash scripts/tidy.sh
}

# The host's package architectures and sources, which the tests must leave
# as they found them (the Wine kits fetch their packages on their own).
host_packaging() {
  dpkg --print-foreign-architectures
  cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true
}
host_packaging_before=$(host_packaging)

# Each step's own time, for the table at the end.
durations=()
current_step=
run_step() {
  local name=$1 started=$SECONDS
  current_step="$name $started"
  echo "== $name: ${step_about[$name]}"
  # A step of its own kind has a function; a build's step is its preset,
  # a processor's skipped where this Debian has no compiler for it.
  if declare -F "step_${name//-/_}" >/dev/null; then
    "step_${name//-/_}"
  elif printf '%s\n' "${linux_targets[@]}" | grep -q "^$name " &&
    ! printf '%s\n' "${here_targets[@]}" | grep -q "^$name "; then
    echo "$name: skipped: this Debian has no compiler for it (see doc/development.md)"
    durations+=("$name 0 skipped: no compiler here")
    return
  else
    build_and_test "$name"
  fi
  durations+=("$name $((SECONDS - started))")
  current_step=
}
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

started=$SECONDS
bash scripts/ensure-packages.sh "${packages[@]}"
durations+=("install $((SECONDS - started))")
linux_targets_here

if (($# == 0)); then set -- "${steps[@]}"; fi
# With other steps to run, clang-tidy runs beside them from the start, at the
# lowest priority: it takes the processor time they leave (a QEMU or Wine
# test run, a configure, a link), and is waited for at the end.
tidy_alongside=
# A run that ends early says in which step, last, below whatever that step
# printed, and stops the clang-tidy run beside it.
at_exit() {
  local status=$? name started
  [[ -z $tidy_alongside ]] || stop_tree "$tidy_alongside"
  if ((status != 0)) && [[ -n $current_step ]]; then
    read -r name started <<<"$current_step"
    echo "== $name failed after $(minutes $((SECONDS - started)))" >&2
  fi
}
trap at_exit EXIT
if (($# > 1)) && [[ " $* " == *" tidy "* ]]; then
  echo "== tidy: ${step_about[tidy]}, alongside the other steps"
  tidy_started=$SECONDS
  # In this session: a kernel that groups processes by session for its
  # scheduler would give a session of its own an equal share, whatever its
  # priority. A failing step stops it and every run it started.
  nice -n 19 bash scripts/tidy.sh &
  tidy_alongside=$!
fi
for name in "$@"; do
  [[ -n $tidy_alongside && $name == tidy ]] && continue
  run_step "$name"
done
if [[ -n $tidy_alongside ]]; then
  echo "== waiting for tidy"
  waited=$SECONDS
  current_step="tidy $tidy_started"
  wait_for "$tidy_alongside"
  durations+=("tidy $((SECONDS - tidy_started)) alongside; waited for at the end: $(minutes $((SECONDS - waited)))")
fi

echo "== the host's package architectures and sources are as they were"
diff <(echo "$host_packaging_before") <(host_packaging) >&2

echo "== all checks passed; each step took:"
for entry in "${durations[@]}"; do
  read -r name seconds note <<<"$entry"
  printf '   %-14s %s %s\n' "$name" "$(minutes "$seconds")" "$note"
done
printf '   %-14s %s\n' total "$(minutes "$SECONDS")"
