# 32-bit x86 Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET i686-linux-gnu)
set(CLASSIFY_CROSS_PROCESSOR i686)
set(CLASSIFY_CROSS_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
