// 64-bit RISC-V: the system call instruction and the entry. A signal handler
// returns through the kernel's own code (the vDSO's): nothing of ours.
#pragma once

#include <asm/stat.h>
#include <asm/unistd.h>

namespace classify::platform::kernel {

// The number in a7, the arguments in a0 to a3, the result in a0: up to the
// four arguments the program needs.
inline long SystemCall(long number, long first) {
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = first;
  asm volatile("ecall" : "+r"(a0) : "r"(a7) : "memory");
  return a0;
}

inline long SystemCall(long number, long first, long second) {
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = first;
  register long a1 asm("a1") = second;
  asm volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1) : "memory");
  return a0;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = first;
  register long a1 asm("a1") = second;
  register long a2 asm("a2") = third;
  asm volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2) : "memory");
  return a0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = first;
  register long a1 asm("a1") = second;
  register long a2 asm("a2") = third;
  register long a3 asm("a3") = fourth;
  asm volatile("ecall"
               : "+r"(a0)
               : "r"(a7), "r"(a1), "r"(a2), "r"(a3)
               : "memory");
  return a0;
}

// File sizes are 64-bit in the plain calls.
constexpr long kFileStatusAt = __NR_newfstatat;
using FileStatus = struct stat;
constexpr long kDescriptorControl = __NR_fcntl;

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. The global pointer is set, as the
// linker may reach small data through it; the frame pointer and the return
// address are cleared, so that debuggers end the call chain here.
#define CLASSIFY_START          \
  ".text\n"                     \
  ".globl _start\n"             \
  ".type _start, @function\n"   \
  "_start:\n"                   \
  ".cfi_startproc\n"            \
  ".cfi_undefined ra\n"         \
  ".option push\n"              \
  ".option norelax\n"           \
  "lla gp, __global_pointer$\n" \
  ".option pop\n"               \
  "li fp, 0\n"                  \
  "li ra, 0\n"                  \
  "mv a0, sp\n"                 \
  "andi sp, sp, -16\n"          \
  "call classify_start_linux\n" \
  "ebreak\n"                    \
  ".cfi_endproc\n"              \
  ".size _start, . - _start\n"

#define CLASSIFY_SIGNAL_RETURN ""

// The kernel's form of a signal action: SIG_DFL (0), SIG_IGN (1) or a
// handler's address, its flags, and the signals blocked while it runs. It has
// no field for a return of the program's own.
struct SignalAction {
  unsigned long handler;
  unsigned long flags;
  unsigned long mask[1];  // 64 signals
};

inline void SetSignalReturn(SignalAction* /*action*/) {}

}  // namespace classify::platform::kernel
