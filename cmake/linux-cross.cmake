# Cross build for Linux on another processor, with Debian's cross g++ and its
# GNU C library (for the tests; the program needs none). The programs run
# here under QEMU's user-mode emulation, with the target's libraries. The
# processor's own file sets the GNU triplet, the processor as `uname -m`
# names it, and QEMU's name for it, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CLASSIFY_CROSS_PROCESSOR})
set(CMAKE_CXX_COMPILER ${CLASSIFY_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CLASSIFY_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${CLASSIFY_CROSS_QEMU}-static
  -L /usr/${CLASSIFY_CROSS_TRIPLET})
