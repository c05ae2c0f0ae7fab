// MIPS, 32-bit (o32) and 64-bit (n64): the system call instruction, the entry
// and the signal action, which this kernel lays out its own way.
#pragma once

namespace classify::platform::kernel {

// The number in v0, the arguments in a0 to a3: up to the four arguments the
// program needs. The kernel returns the result in v0 and says in a3 whether
// it is an error number, which is made negative here, as elsewhere. It may
// change at, v1, t0 to t9, hi and lo.
#define CLASSIFY_SYSCALL_CHANGES                                           \
  "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", \
      "$25", "hi", "lo", "memory"

inline long SystemCall(long number, long first) {
  register long v0 asm("$2") = number;
  register long a0 asm("$4") = first;
  register long a3 asm("$7");
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0)
               : "$5", "$6", CLASSIFY_SYSCALL_CHANGES);
  return a3 != 0 ? -v0 : v0;
}

inline long SystemCall(long number, long first, long second) {
  register long v0 asm("$2") = number;
  register long a0 asm("$4") = first;
  register long a1 asm("$5") = second;
  register long a3 asm("$7");
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0), "r"(a1)
               : "$6", CLASSIFY_SYSCALL_CHANGES);
  return a3 != 0 ? -v0 : v0;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long v0 asm("$2") = number;
  register long a0 asm("$4") = first;
  register long a1 asm("$5") = second;
  register long a2 asm("$6") = third;
  register long a3 asm("$7");
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0), "r"(a1), "r"(a2)
               : CLASSIFY_SYSCALL_CHANGES);
  return a3 != 0 ? -v0 : v0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long v0 asm("$2") = number;
  register long a0 asm("$4") = first;
  register long a1 asm("$5") = second;
  register long a2 asm("$6") = third;
  register long a3 asm("$7") = fourth;
  asm volatile("syscall"
               : "+r"(v0), "+r"(a3)
               : "r"(a0), "r"(a1), "r"(a2)
               : CLASSIFY_SYSCALL_CHANGES);
  return a3 != 0 ? -v0 : v0;
}

#undef CLASSIFY_SYSCALL_CHANGES

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. With no loader to relocate it, the
// program runs where it was linked, so the called function's address is
// taken as it was linked; position-independent code (n64's) finds its data
// from that address, in t9. The frame pointer and the return address are
// cleared, so that debuggers end the call chain here, and the stack is
// aligned for the call, with o32's four words below it for the callee to
// keep its arguments in.
#if _MIPS_SIM == _ABI64
#define CLASSIFY_MIPS_CALLEE        \
  ".option pic0\n"                  \
  "dla $25, classify_start_linux\n" \
  ".option pic2\n"
#define CLASSIFY_MIPS_ARGUMENTS "daddiu $sp, $sp, -16\n"
#else
#define CLASSIFY_MIPS_CALLEE "la $25, classify_start_linux\n"
#define CLASSIFY_MIPS_ARGUMENTS "addiu $sp, $sp, -16\n"
#endif
#define CLASSIFY_START                          \
  ".cfi_undefined $31\n"                        \
  "move $30, $0\n"                              \
  "move $31, $0\n"                              \
  "move $4, $sp\n" CLASSIFY_MIPS_CALLEE         \
  "and $sp, $sp, -16\n" CLASSIFY_MIPS_ARGUMENTS \
  "jalr $25\n"                                  \
  "break\n"

// The kernel's form of a signal action: its flags first, then SIG_DFL (0),
// SIG_IGN (1) or a handler's address, and the signals blocked while it runs,
// from a set of 128 signals, which rt_sigprocmask takes too. There is no
// field for a return of the program's own.
#define CLASSIFY_OWN_SIGNAL_ACTION
struct SignalAction {
  unsigned int flags;
  unsigned long handler;
  unsigned long mask[16 / sizeof(unsigned long)];  // 128 signals
};

}  // namespace classify::platform::kernel
