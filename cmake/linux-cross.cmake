# Cross build for Linux on another processor, with Debian's cross g++ and its
# GNU C library (for the tests; the program needs none). The programs run
# here under QEMU's user-mode emulation, with the target's libraries. The
# processor is CLASSIFY_ARCHITECTURE, Debian's name for it, which its preset
# sets; the rest is its line in targets.txt.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
classify_toolchain_target(linux g++)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${target_machine})
find_program(target_gxx ${target_triplet}-g++)
if(target_gxx OR target_compiler STREQUAL "g++")
  set(CMAKE_CXX_COMPILER ${target_triplet}-g++)
  set(target_root /usr/${target_triplet})
  classify_find_qemu(target_emulator ${target_qemu})
  if(NOT target_emulator)
    set(target_emulator /usr/bin/qemu-${target_qemu}-static)
  endif()
else()
  # Where the host's Debian has no g++ for it, the target's compiler after
  # g++: clang, with lld, over the runtime and the QEMU of a kit unpacked
  # once, beside the builds.
  string(REGEX REPLACE ".*/" "" target_clang ${target_compiler})
  set(target_kit ${CMAKE_CURRENT_LIST_DIR}/../build/cross-kit/${target_debian})
  get_filename_component(target_kit ${target_kit} ABSOLUTE)
  if(NOT EXISTS ${target_kit}/qemu-${target_qemu})
    execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/cross-kit.sh
      ${target_debian} ${target_kit} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "classify: no ${target_triplet}-g++ here, and "
        "no kit for ${target_clang} in ${target_kit}")
    endif()
  endif()
  string(REPLACE "clang" "clang++" CMAKE_CXX_COMPILER ${target_clang})
  string(REPLACE "clang" "" target_llvm_version ${target_clang})
  foreach(tool objdump addr2line nm strip readelf objcopy ar ranlib)
    string(TOUPPER ${tool} name)
    set(CMAKE_${name} /usr/bin/llvm-${tool}${target_llvm_version} CACHE FILEPATH "")
  endforeach()
  set(CMAKE_CXX_COMPILER_TARGET ${target_triplet})
  set(CMAKE_SYSROOT ${target_kit}/root)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
  set(target_root ${target_kit}/root/usr/${target_triplet})
  set(CLASSIFY_CROSS_KIT ${target_kit})
  set(target_emulator ${target_kit}/qemu-${target_qemu})
endif()
set(CMAKE_FIND_ROOT_PATH ${target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# On the oldest processor of its Debian architecture, which the tests' own
# runs of the program take from QEMU_CPU.
set(CMAKE_CROSSCOMPILING_EMULATOR ${target_emulator} -L ${target_root})
# For the scripts that run the build's programs themselves.
set(CLASSIFY_QEMU ${target_emulator} CACHE INTERNAL "QEMU, which runs the programs")
if(NOT target_cpu STREQUAL "-")
  set(CLASSIFY_QEMU_CPU ${target_cpu})
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${CLASSIFY_QEMU_CPU})
endif()
