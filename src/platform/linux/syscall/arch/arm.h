// 32-bit ARM (ARMv5TE in ARM code, ARMv7 in Thumb-2 or ARM code): the
// system call instruction and the entry.
#pragma once

namespace classify::platform::kernel {

// The number in r7, the arguments in r0 to r3, the result in r0: up to the
// four arguments the program needs. In Thumb code r7 is the frame pointer,
// which an asm may not claim, so the number goes in through another register
// and r7 is put back after the call.
#define CLASSIFY_SVC "mov %1, r7\n\tmov r7, %2\n\tsvc 0\n\tmov r7, %1"

inline long SystemCall(long number, long first) {
  register long r0 asm("r0") = first;
  long saved = 0;
  asm volatile(CLASSIFY_SVC : "+r"(r0), "=&r"(saved) : "r"(number) : "memory");
  return r0;
}

inline long SystemCall(long number, long first, long second) {
  register long r0 asm("r0") = first;
  register long r1 asm("r1") = second;
  long saved = 0;
  asm volatile(CLASSIFY_SVC
               : "+r"(r0), "=&r"(saved)
               : "r"(number), "r"(r1)
               : "memory");
  return r0;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long r0 asm("r0") = first;
  register long r1 asm("r1") = second;
  register long r2 asm("r2") = third;
  long saved = 0;
  asm volatile(CLASSIFY_SVC
               : "+r"(r0), "=&r"(saved)
               : "r"(number), "r"(r1), "r"(r2)
               : "memory");
  return r0;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long r0 asm("r0") = first;
  register long r1 asm("r1") = second;
  register long r2 asm("r2") = third;
  register long r3 asm("r3") = fourth;
  long saved = 0;
  asm volatile(CLASSIFY_SVC
               : "+r"(r0), "=&r"(saved)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3)
               : "memory");
  return r0;
}

#undef CLASSIFY_SVC

// The process starts here with sp at the argument count, the arguments, the
// environment and the auxiliary vector. Both frame pointers (r11 in ARM code,
// r7 in Thumb) and the link register are cleared, so that debuggers end the
// call chain here, and the stack is aligned for the call.
#define CLASSIFY_START        \
  ".syntax unified\n"         \
  ".cfi_undefined lr\n"       \
  "mov fp, #0\n"              \
  "mov r7, #0\n"              \
  "mov lr, #0\n"              \
  "mov r0, sp\n"              \
  "bic r1, r0, #15\n"         \
  "mov sp, r1\n"              \
  "bl classify_start_linux\n" \
  "udf #0\n"

// Its relative relocation, R_ARM_RELATIVE: g++ 16 leaves some in its data,
// which the entry moves itself (syscall/relocation.h).
#define CLASSIFY_RELATIVE_RELOCATION 23

}  // namespace classify::platform::kernel
