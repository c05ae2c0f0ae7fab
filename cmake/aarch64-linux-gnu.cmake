# 64-bit ARM Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET aarch64-linux-gnu)
set(CLASSIFY_CROSS_PROCESSOR aarch64)
set(CLASSIFY_CROSS_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
