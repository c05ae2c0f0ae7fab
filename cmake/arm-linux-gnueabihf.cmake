# 32-bit ARM (ARMv7, hard float) Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET arm-linux-gnueabihf)
set(CLASSIFY_CROSS_PROCESSOR armv7l)
set(CLASSIFY_CROSS_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
