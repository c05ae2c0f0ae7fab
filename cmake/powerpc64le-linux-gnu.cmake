# 64-bit POWER, little-endian Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET powerpc64le-linux-gnu)
set(CLASSIFY_CROSS_PROCESSOR ppc64le)
set(CLASSIFY_CROSS_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
