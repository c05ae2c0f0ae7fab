# Cross build for Linux on another processor, with Debian's cross g++ and its
# GNU C library (for the tests; the program needs none). The programs run
# here under QEMU's user-mode emulation, with the target's libraries. The
# processor is CLASSIFY_ARCHITECTURE, Debian's name for it, which its preset
# sets; the rest is its line in targets.txt.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
classify_toolchain_target(linux g++)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${target_machine})
set(CMAKE_CXX_COMPILER ${target_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${target_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# On the oldest processor of its Debian architecture, which the tests' own
# runs of the program take from QEMU_CPU.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${target_qemu}-static
  -L /usr/${target_triplet})
if(NOT target_cpu STREQUAL "-")
  set(CLASSIFY_QEMU_CPU ${target_cpu})
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${CLASSIFY_QEMU_CPU})
endif()
