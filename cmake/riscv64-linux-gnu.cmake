# 64-bit RISC-V Linux: see linux-cross.cmake.
set(CLASSIFY_CROSS_TRIPLET riscv64-linux-gnu)
set(CLASSIFY_CROSS_PROCESSOR riscv64)
set(CLASSIFY_CROSS_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
