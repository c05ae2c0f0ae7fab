# 64-bit IBM Z (big-endian) Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET s390x-linux-gnu)
set(CLASSIFY_CROSS_PROCESSOR s390x)
set(CLASSIFY_CROSS_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
