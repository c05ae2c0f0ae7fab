// 64-bit IBM Z (big-endian): the system call instruction and the entry. A
// signal handler returns through the kernel's own code: nothing of ours.
#pragma once

#include <asm/stat.h>
#include <asm/unistd.h>

namespace classify::platform::kernel {

// The number in r1, the arguments in r2 to r5, the result in r2: up to the
// four arguments the program needs.
inline long SystemCall(long number, long first) {
  register long r1 asm("r1") = number;
  register long r2 asm("r2") = first;
  asm volatile("svc 0" : "+r"(r2) : "r"(r1) : "memory");
  return r2;
}

inline long SystemCall(long number, long first, long second) {
  register long r1 asm("r1") = number;
  register long r2 asm("r2") = first;
  register long r3 asm("r3") = second;
  asm volatile("svc 0" : "+r"(r2) : "r"(r1), "r"(r3) : "memory");
  return r2;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long r1 asm("r1") = number;
  register long r2 asm("r2") = first;
  register long r3 asm("r3") = second;
  register long r4 asm("r4") = third;
  asm volatile("svc 0" : "+r"(r2) : "r"(r1), "r"(r3), "r"(r4) : "memory");
  return r2;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long r1 asm("r1") = number;
  register long r2 asm("r2") = first;
  register long r3 asm("r3") = second;
  register long r4 asm("r4") = third;
  register long r5 asm("r5") = fourth;
  asm volatile("svc 0"
               : "+r"(r2)
               : "r"(r1), "r"(r3), "r"(r4), "r"(r5)
               : "memory");
  return r2;
}

// File sizes are 64-bit in the plain calls.
constexpr long kFileStatusAt = __NR_newfstatat;
using FileStatus = struct stat;
constexpr long kDescriptorControl = __NR_fcntl;

// The process starts here with r15 at the argument count, the arguments, the
// environment and the auxiliary vector. Below the aligned stack lies the
// register save area every call may use, its back chain cleared so that
// debuggers end the call chain here.
#define CLASSIFY_START                 \
  ".text\n"                            \
  ".globl _start\n"                    \
  ".type _start, @function\n"          \
  "_start:\n"                          \
  ".cfi_startproc\n"                   \
  ".cfi_undefined 14\n"                \
  "lgr %r2, %r15\n"                    \
  "nill %r15, 0xfff8\n"                \
  "aghi %r15, -160\n"                  \
  "xc 0(8,%r15), 0(%r15)\n"            \
  "brasl %r14, classify_start_linux\n" \
  ".word 0\n"                          \
  ".cfi_endproc\n"                     \
  ".size _start, . - _start\n"

#define CLASSIFY_SIGNAL_RETURN ""

// The kernel's form of a signal action: SIG_DFL (0), SIG_IGN (1) or a
// handler's address, its flags, a return the program does not give, and the
// signals blocked while it runs.
struct SignalAction {
  unsigned long handler;
  unsigned long flags;
  void (*restorer)();
  unsigned long mask[1];  // 64 signals
};

inline void SetSignalReturn(SignalAction* /*action*/) {}

}  // namespace classify::platform::kernel
