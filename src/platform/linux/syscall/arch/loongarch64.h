// 64-bit LoongArch: the system call instruction, the entry, the signal
// action, which has no field for a return of the program's own, and the
// call that tells a file's type.
#pragma once

namespace classify::platform::kernel {

// The number in a7, the arguments in a0 to a4, the result in a0. The kernel
// may change the temporaries t0 to t8 as well: up to the five arguments the
// program needs.
#define CLASSIFY_CALL_CLOBBERS \
  "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7", "$t8", "memory"

inline long SystemCall(long number, long first) {
  register long a7 asm("$a7") = number;
  register long a0 asm("$a0") = first;
  asm volatile("syscall 0" : "+r"(a0) : "r"(a7) : CLASSIFY_CALL_CLOBBERS);
  return a0;
}

inline long SystemCall(long number, long first, long second) {
  register long a7 asm("$a7") = number;
  register long a0 asm("$a0") = first;
  register long a1 asm("$a1") = second;
  asm volatile("syscall 0"
               : "+r"(a0)
               : "r"(a7), "r"(a1)
               : CLASSIFY_CALL_CLOBBERS);
  return a0;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long a7 asm("$a7") = number;
  register long a0 asm("$a0") = first;
  register long a1 asm("$a1") = second;
  register long a2 asm("$a2") = third;
  asm volatile("syscall 0"
               : "+r"(a0)
               : "r"(a7), "r"(a1), "r"(a2)
               : CLASSIFY_CALL_CLOBBERS);
  return a0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long a7 asm("$a7") = number;
  register long a0 asm("$a0") = first;
  register long a1 asm("$a1") = second;
  register long a2 asm("$a2") = third;
  register long a3 asm("$a3") = fourth;
  asm volatile("syscall 0"
               : "+r"(a0)
               : "r"(a7), "r"(a1), "r"(a2), "r"(a3)
               : CLASSIFY_CALL_CLOBBERS);
  return a0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth, long fifth) {
  register long a7 asm("$a7") = number;
  register long a0 asm("$a0") = first;
  register long a1 asm("$a1") = second;
  register long a2 asm("$a2") = third;
  register long a3 asm("$a3") = fourth;
  register long a4 asm("$a4") = fifth;
  asm volatile("syscall 0"
               : "+r"(a0)
               : "r"(a7), "r"(a1), "r"(a2), "r"(a3), "r"(a4)
               : CLASSIFY_CALL_CLOBBERS);
  return a0;
}

#undef CLASSIFY_CALL_CLOBBERS

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. The frame pointer and the return
// address are cleared, so that debuggers end the call chain here.
#define CLASSIFY_START           \
  ".cfi_undefined 1\n"           \
  "move $fp, $zero\n"            \
  "move $ra, $zero\n"            \
  "move $a0, $sp\n"              \
  "bstrins.d $sp, $zero, 3, 0\n" \
  "bl classify_start_linux\n"    \
  "break 0\n"

// The kernel's form of a signal action has no field for a return of the
// program's own here: SIG_DFL (0), SIG_IGN (1) or a handler's address, its
// flags, and the signals blocked while it runs.
#define CLASSIFY_OWN_SIGNAL_ACTION
struct SignalAction {
  unsigned long handler;
  unsigned long flags;
  unsigned long mask[1];  // 64 signals
};

// Its kernel had no newfstatat until Linux 6.11: statx, which it always
// had, tells a file's type on every kernel it runs on.
#define CLASSIFY_FILE_MODE_BY_STATX

}  // namespace classify::platform::kernel
