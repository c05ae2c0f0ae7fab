// What the kernel hands the process at its start, kept by the entry point
// for the kernel calls.
#pragma once

#include <cstdint>

namespace classify::platform {

// The stack the kernel started the process with: the argument count, the
// arguments and the environment, each list ended by a null, then the
// auxiliary vector. Hidden, so that the code reaches it relative to itself,
// through no pointer that would need relocating.
extern const std::uintptr_t* g_start_stack
    __attribute__((visibility("hidden")));

}  // namespace classify::platform
