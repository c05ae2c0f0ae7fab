#!/usr/bin/env bash
# Writes CMakePresets.json: the presets of their own kind below, and from
# cmake/targets.txt, the list of targets, each Linux processor's that runs in
# QEMU (configure, build, test and package) and each Windows executable's
# (configure and build).
#
#   bash scripts/presets.sh            writes it
#   bash scripts/presets.sh --check    fails, showing how, where it differs
#                                      from what would be written (the
#                                      test command's docs step)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/targets.sh

# Each processor's preset of one kind, a line each.
processor_lines() {  # configure, build, test or package
  local target "${target_columns[@]}"
  for target in "${linux_targets[@]}"; do
    target_fields "$target"
    [[ $qemu == - ]] && continue
    case $1 in
      configure) printf '    { "name": "%s", "inherits": "cross", "displayName": "%s Linux without a C library, tested under QEMU" },\n' "$preset" "$about" ;;
      build) printf '    { "name": "%s", "configurePreset": "%s" },\n' "$preset" "$preset" ;;
      test) printf '    { "name": "%s", "configurePreset": "%s", "inherits": "checks" },\n' "$preset" "$preset" ;;
      package)
        printf '    { "name": "deb-%s", "configurePreset": "%s", "generators": ["DEB"] },\n' "$preset" "$preset"
        printf '    { "name": "rpm-%s", "configurePreset": "%s", "generators": ["RPM"] },\n' "$preset" "$preset" ;;
    esac
  done
}

# Each Windows executable's configure or build preset, a line each: the
# executable alone, without the Wine suite, which the windows preset builds.
windows_lines() {  # configure or build
  local target "${target_columns[@]}" inherits
  for target in "${windows_targets[@]}"; do
    target_fields "$target"
    inherits=mingw
    [[ $compiler == clang ]] && inherits=windows-clang
    case $1 in
      configure) printf '    { "name": "%s", "inherits": "%s", "displayName": "%s: the console program alone, by %s" },\n' "$preset" "$inherits" "$about" "$compiler" ;;
      build) printf '    { "name": "%s", "configurePreset": "%s" },\n' "$preset" "$preset" ;;
    esac
  done
}

presets() {
  cat <<'EOF'
{
  "version": 6,
  "configurePresets": [
    {
      "name": "base",
      "hidden": true,
      "binaryDir": "${sourceDir}/build/${presetName}",
      "cacheVariables": { "CMAKE_BUILD_TYPE": "RelWithDebInfo" }
    },
    {
      "name": "release",
      "displayName": "g++, optimised, without a C library on x86-64 Linux",
      "inherits": "base",
      "cacheVariables": { "CMAKE_CXX_COMPILER": "g++", "CLASSIFY_FREESTANDING": "ON" }
    },
    {
      "name": "clang",
      "displayName": "clang++, optimised, over the C library, dynamically linked",
      "inherits": "base",
      "cacheVariables": {
        "CMAKE_CXX_COMPILER": "clang++",
        "CLASSIFY_FREESTANDING": "OFF",
        "CLASSIFY_STATIC": "OFF",
        "CMAKE_CXX_FLAGS": "-gdwarf-4"
      }
    },
    {
      "name": "sanitize",
      "displayName": "clang++ with AddressSanitizer and UndefinedBehaviorSanitizer",
      "inherits": "base",
      "cacheVariables": {
        "CMAKE_BUILD_TYPE": "Debug",
        "CMAKE_CXX_COMPILER": "clang++",
        "CMAKE_CXX_FLAGS": "-O1",
        "CLASSIFY_SANITIZE": "ON"
      }
    },
    {
      "name": "fuzz",
      "displayName": "clang++ libFuzzer targets for the reader and the messages file",
      "inherits": "base",
      "cacheVariables": {
        "CMAKE_CXX_COMPILER": "clang++",
        "CLASSIFY_FUZZ": "ON",
        "CLASSIFY_TESTS": "OFF"
      }
    },
    {
      "name": "tidy",
      "displayName": "The clang build with its tests, configured for clang-tidy's compile commands",
      "inherits": "clang",
      "cacheVariables": { "CLASSIFY_TESTS": "ON" }
    },
    {
      "name": "tidy-syscall",
      "displayName": "clang++ without a C library, configured for clang-tidy's compile commands",
      "inherits": "base",
      "cacheVariables": {
        "CMAKE_CXX_COMPILER": "clang++",
        "CLASSIFY_FREESTANDING": "ON",
        "CLASSIFY_TESTS": "OFF"
      }
    },
    {
      "name": "cross",
      "hidden": true,
      "inherits": "base",
      "toolchainFile": "${sourceDir}/cmake/linux-cross.cmake",
      "cacheVariables": {
        "CLASSIFY_ARCHITECTURE": "${presetName}",
        "CLASSIFY_FREESTANDING": "ON",
        "CLASSIFY_TESTS": "ON"
      }
    },
EOF
  processor_lines configure
  cat <<'EOF'
    {
      "name": "mingw",
      "hidden": true,
      "inherits": "base",
      "toolchainFile": "${sourceDir}/cmake/mingw-w64.cmake",
      "cacheVariables": { "CLASSIFY_ARCHITECTURE": "${presetName}" }
    },
    {
      "name": "windows-clang",
      "hidden": true,
      "inherits": "base",
      "toolchainFile": "${sourceDir}/cmake/windows-arm64.cmake",
      "cacheVariables": { "CLASSIFY_ARCHITECTURE": "${presetName}" }
    },
EOF
  windows_lines configure
  cat <<'EOF'
    {
      "name": "windows",
      "displayName": "The three Windows executables, tested under Wine (the 32-bit and ARM ones in QEMU) and zipped",
      "inherits": "base",
      "cacheVariables": {
        "CMAKE_CXX_COMPILER": "g++",
        "CLASSIFY_WINDOWS": "ON"
      }
    },
    {
      "name": "tidy-windows",
      "displayName": "The Wine suite, configured for clang-tidy's compile commands",
      "inherits": "windows",
      "cacheVariables": { "CLASSIFY_TESTS": "ON" }
    }
  ],
  "buildPresets": [
    { "name": "release", "configurePreset": "release" },
    { "name": "clang", "configurePreset": "clang" },
    { "name": "sanitize", "configurePreset": "sanitize" },
    { "name": "fuzz", "configurePreset": "fuzz" },
EOF
  processor_lines build
  cat <<'EOF'
EOF
  windows_lines build
  cat <<'EOF'
    { "name": "windows", "configurePreset": "windows" }
  ],
  "testPresets": [
    {
      "name": "checks",
      "hidden": true,
      "output": { "outputOnFailure": true },
      "execution": { "noTestsAction": "error" }
    },
    { "name": "release", "configurePreset": "release", "inherits": "checks" },
    { "name": "clang", "configurePreset": "clang", "inherits": "checks" },
    { "name": "sanitize", "configurePreset": "sanitize", "inherits": "checks" },
EOF
  processor_lines test
  cat <<'EOF'
    {
      "name": "windows",
      "configurePreset": "windows",
      "inherits": "checks",
      "execution": { "noTestsAction": "error", "jobs": 3 }
    }
  ],
  "packagePresets": [
    { "name": "deb", "configurePreset": "release", "generators": ["DEB"] },
    { "name": "rpm", "configurePreset": "release", "generators": ["RPM"] },
EOF
  processor_lines package
  cat <<'EOF'
    { "name": "windows", "configurePreset": "windows", "generators": ["ZIP"] }
  ]
}
EOF
}

if [[ ${1-} == --check ]]; then
  diff CMakePresets.json <(presets) ||
    { echo "CMakePresets.json is not what scripts/presets.sh writes" >&2; exit 1; }
else
  presets >CMakePresets.json
fi
