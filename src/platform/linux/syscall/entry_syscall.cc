// The process's entry on Linux without a C library: our own _start.
#include <cstdint>

#include "platform/linux/start_linux.h"
#include "platform/linux/syscall/start_stack.h"

// The kernel starts the process here with the stack holding the argument
// count, the arguments, the environment and the auxiliary vector. The frame
// pointer is cleared and the return address marked undefined, so that
// debuggers end the call chain here, and the stack is aligned for the call.
asm(R"(
        .text
        .globl  _start
        .type   _start, @function
_start:
        .cfi_startproc
        .cfi_undefined rip
        xorl    %ebp, %ebp
        movq    %rsp, %rdi
        andq    $-16, %rsp
        call    classify_start_linux
        hlt
        .cfi_endproc
        .size   _start, . - _start
)");

extern "C" [[noreturn]] void classify_start_linux(std::uintptr_t* stack);

extern "C" void classify_start_linux(std::uintptr_t* stack) {
  classify::platform::g_start_stack = stack;
  classify::platform::StartOnLinux(static_cast<int>(stack[0]),
                                   reinterpret_cast<char**>(stack + 1));
}
