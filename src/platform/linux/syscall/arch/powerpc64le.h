// 64-bit POWER, little-endian (ELFv2): the system call instruction and the
// entry.
#pragma once

namespace classify::platform::kernel {

// The number in r0, the arguments in r3 to r6, the result in r3. The kernel
// marks a failure in cr0 and returns the error number as it is: it is made
// negative here, as elsewhere. The call may change r0 and r4 to r12, the
// condition fields cr0, cr1 and cr5 to cr7, ctr and xer.
#define CLASSIFY_SC "sc\n\tbns+ 1f\n\tneg %1, %1\n1:"
#define CLASSIFY_SC_CHANGES                                                    \
  "memory", "cr0", "cr1", "cr5", "cr6", "cr7", "ctr", "xer", "r7", "r8", "r9", \
      "r10", "r11", "r12"

inline long SystemCall(long number, long first) {
  register long r0 asm("r0") = number;
  register long r3 asm("r3") = first;
  asm volatile(CLASSIFY_SC
               : "+r"(r0), "+r"(r3)
               :
               : "r4", "r5", "r6", CLASSIFY_SC_CHANGES);
  return r3;
}

inline long SystemCall(long number, long first, long second) {
  register long r0 asm("r0") = number;
  register long r3 asm("r3") = first;
  register long r4 asm("r4") = second;
  asm volatile(CLASSIFY_SC
               : "+r"(r0), "+r"(r3), "+r"(r4)
               :
               : "r5", "r6", CLASSIFY_SC_CHANGES);
  return r3;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long r0 asm("r0") = number;
  register long r3 asm("r3") = first;
  register long r4 asm("r4") = second;
  register long r5 asm("r5") = third;
  asm volatile(CLASSIFY_SC
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
               :
               : "r6", CLASSIFY_SC_CHANGES);
  return r3;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long r0 asm("r0") = number;
  register long r3 asm("r3") = first;
  register long r4 asm("r4") = second;
  register long r5 asm("r5") = third;
  register long r6 asm("r6") = fourth;
  asm volatile(CLASSIFY_SC
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5), "+r"(r6)
               :
               : CLASSIFY_SC_CHANGES);
  return r3;
}

#undef CLASSIFY_SC
#undef CLASSIFY_SC_CHANGES

// The process starts here with r1 at the argument count, the arguments, the
// environment and the auxiliary vector. The table of contents' pointer (r2)
// is worked out from where the code lies, as the code reaches its data
// through it; below the aligned stack lies a minimal frame whose back chain
// and link register are cleared, so that debuggers end the call chain here.
#define CLASSIFY_START             \
  ".cfi_undefined lr\n"            \
  "bcl 20, 31, 1f\n"               \
  "1: mflr 12\n"                   \
  "addis 2, 12, (.TOC. - 1b)@ha\n" \
  "addi 2, 2, (.TOC. - 1b)@l\n"    \
  "mr 3, 1\n"                      \
  "clrrdi 1, 1, 4\n"               \
  "li 0, 0\n"                      \
  "mtlr 0\n"                       \
  "stdu 0, -32(1)\n"               \
  "bl classify_start_linux\n"      \
  "nop\n"                          \
  "trap\n"

}  // namespace classify::platform::kernel
