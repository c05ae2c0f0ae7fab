// 64-bit IBM Z (big-endian): the system call instruction and the entry.
#pragma once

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

// The process starts here with r15 at the argument count, the arguments, the
// environment and the auxiliary vector. Below the aligned stack lies the
// register save area every call may use, its back chain cleared so that
// debuggers end the call chain here.
#define CLASSIFY_START                 \
  ".cfi_undefined 14\n"                \
  "lgr %r2, %r15\n"                    \
  "nill %r15, 0xfff8\n"                \
  "aghi %r15, -160\n"                  \
  "xc 0(8,%r15), 0(%r15)\n"            \
  "brasl %r14, classify_start_linux\n" \
  ".word 0\n"

// Its relative relocation, R_390_RELATIVE: g++ 16 leaves some in its data,
// which the entry moves itself (syscall/relocation.h).
#define CLASSIFY_RELATIVE_RELOCATION 12

}  // namespace classify::platform::kernel
