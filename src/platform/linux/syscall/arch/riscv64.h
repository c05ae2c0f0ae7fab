// 64-bit RISC-V: the system call instruction, the entry and the signal
// action, which has no field for a return of the program's own.
#pragma once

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

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. The global pointer is set, as the
// linker may reach small data through it; the frame pointer and the return
// address are cleared, so that debuggers end the call chain here.
#define CLASSIFY_START          \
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
  "ebreak\n"

// The kernel's form of a signal action has no field for a return of the
// program's own here: SIG_DFL (0), SIG_IGN (1) or a handler's address, its
// flags, and the signals blocked while it runs.
#define CLASSIFY_OWN_SIGNAL_ACTION
struct SignalAction {
  unsigned long handler;
  unsigned long flags;
  unsigned long mask[1];  // 64 signals
};

}  // namespace classify::platform::kernel
