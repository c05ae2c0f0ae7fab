// 64-bit ARM: the system call instruction and the entry.
#pragma once

namespace classify::platform::kernel {

// The number in x8, the arguments in x0 to x3, the result in x0: up to the
// four arguments the program needs.
inline long SystemCall(long number, long first) {
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  asm volatile("svc #0" : "+r"(x0) : "r"(x8) : "memory");
  return x0;
}

inline long SystemCall(long number, long first, long second) {
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  register long x1 asm("x1") = second;
  asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1) : "memory");
  return x0;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  register long x1 asm("x1") = second;
  register long x2 asm("x2") = third;
  asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
  return x0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  register long x1 asm("x1") = second;
  register long x2 asm("x2") = third;
  register long x3 asm("x3") = fourth;
  asm volatile("svc #0"
               : "+r"(x0)
               : "r"(x8), "r"(x1), "r"(x2), "r"(x3)
               : "memory");
  return x0;
}

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. The frame pointer and the link
// register are cleared, so that debuggers end the call chain here.
#define CLASSIFY_START        \
  ".cfi_undefined x30\n"      \
  "mov x29, #0\n"             \
  "mov x30, #0\n"             \
  "mov x0, sp\n"              \
  "and sp, x0, #-16\n"        \
  "bl classify_start_linux\n" \
  "brk #0\n"

}  // namespace classify::platform::kernel
