// What the kernel hands the process at its start, kept by the entry point
// for the platform's calls.
#pragma once

#include <elf.h>

#include <cstdint>

// From the linker: the program's first byte (its ELF header) and the end of
// its data. Hidden, so that they are reached relative to the code, without a
// pointer that would need relocating.
#define CLASSIFY_FROM_LINKER extern "C" __attribute__((visibility("hidden")))
CLASSIFY_FROM_LINKER const Elf64_Ehdr
    __ehdr_start;                      // NOLINT(bugprone-reserved-identifier)
CLASSIFY_FROM_LINKER const char _end;  // NOLINT(bugprone-reserved-identifier)
CLASSIFY_FROM_LINKER const Elf64_Dyn
    _DYNAMIC[];  // NOLINT(bugprone-reserved-identifier)

namespace classify::platform {

// The auxiliary vector: pairs of a type and a value, ended by type 0. Null
// when the process did not start at our entry point (as in the tests).
extern const std::uintptr_t* g_auxiliary_vector;

}  // namespace classify::platform
