// The process's entry on Linux without a C library: our own _start, which
// the processor's file writes, and the first code of ours that it calls.
#include <cstdint>

#include "platform/linux/start_linux.h"
#include "platform/linux/syscall/relocation.h"
#include "platform/linux/syscall/start_stack.h"
#include "platform/linux/syscall/system_call.h"

asm(CLASSIFY_ENTRY_POINT);

#ifdef CLASSIFY_RELATIVE_RELOCATION
// From the linker: the program's dynamic section, which lists its
// relocations, reached relative to the code.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden")))
const classify::platform::DynamicEntry _DYNAMIC[];
// NOLINTEND(bugprone-reserved-identifier)
#endif

extern "C" [[noreturn]] void classify_start_linux(std::uintptr_t* stack);

extern "C" void classify_start_linux(std::uintptr_t* stack) {
#ifdef CLASSIFY_RELATIVE_RELOCATION
  classify::platform::ApplyRelativeRelocations(
      _DYNAMIC, reinterpret_cast<std::uintptr_t>(&__ehdr_start),
      CLASSIFY_RELATIVE_RELOCATION);
#endif
  classify::platform::g_start_stack = stack;
  classify::platform::StartOnLinux(static_cast<int>(stack[0]),
                                   reinterpret_cast<char**>(stack + 1));
}
