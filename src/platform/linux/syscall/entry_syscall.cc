// The process's entry on Linux without a C library: our own _start, which
// the processor's file writes, and the first code of ours that it calls.
#include <cstdint>

#include "platform/linux/start_linux.h"
#include "platform/linux/syscall/start_stack.h"
#include "platform/linux/syscall/system_call.h"

asm(CLASSIFY_ENTRY_POINT);

extern "C" [[noreturn]] void classify_start_linux(std::uintptr_t* stack);

extern "C" void classify_start_linux(std::uintptr_t* stack) {
  classify::platform::g_start_stack = stack;
  classify::platform::StartOnLinux(static_cast<int>(stack[0]),
                                   reinterpret_cast<char**>(stack + 1));
}
