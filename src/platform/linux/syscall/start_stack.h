// What the process starts with: the stack the kernel hands it, kept by the
// entry point for the kernel calls, and the program's image as the linker
// laid it out.
#pragma once

#include <cstdint>

// From the linker: the program's first byte and the end of its data. Hidden,
// so that they are reached relative to the code, without a pointer that
// would need relocating.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const char __ehdr_start;
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const char _end;

namespace classify::platform {

// The stack the kernel started the process with: the argument count, the
// arguments and the environment, each list ended by a null, then the
// auxiliary vector. Hidden, so that the code reaches it relative to itself,
// through no pointer that would need relocating.
extern const std::uintptr_t* g_start_stack
    __attribute__((visibility("hidden")));

}  // namespace classify::platform
