// 32-bit x86: the system call instruction, the entry and the signal return.
#pragma once

namespace classify::platform::kernel {

// The number in eax, the arguments in ebx, ecx, edx and esi, the result in
// eax: up to the four arguments the program needs. ebx may hold the address
// of the global offset table; the compiler keeps it around the call.
inline long SystemCall(long number, long first) {
  long result = number;
  asm volatile("int $0x80" : "+a"(result) : "b"(first) : "memory");
  return result;
}

inline long SystemCall(long number, long first, long second) {
  long result = number;
  asm volatile("int $0x80" : "+a"(result) : "b"(first), "c"(second) : "memory");
  return result;
}

inline long SystemCall(long number, long first, long second, long third) {
  long result = number;
  asm volatile("int $0x80"
               : "+a"(result)
               : "b"(first), "c"(second), "d"(third)
               : "memory");
  return result;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  long result = number;
  asm volatile("int $0x80"
               : "+a"(result)
               : "b"(first), "c"(second), "d"(third), "S"(fourth)
               : "memory");
  return result;
}

// The process starts here with esp at the argument count, the arguments, the
// environment and the auxiliary vector, which the call takes as its one
// argument. The frame pointer is cleared and the return address marked
// undefined, so that debuggers end the call chain here, and the stack is
// aligned for the call.
#define CLASSIFY_START          \
  ".cfi_undefined eip\n"        \
  "xorl %ebp, %ebp\n"           \
  "movl %esp, %eax\n"           \
  "andl $-16, %esp\n"           \
  "subl $12, %esp\n"            \
  "pushl %eax\n"                \
  "call classify_start_linux\n" \
  "hlt\n"

// A signal handler returns through code of the program's own: the kernel's
// rt_sigreturn, in exactly the bytes by which debuggers and unwinders know a
// signal frame.
#define CLASSIFY_SIGNAL_RETURN \
  "movl $173, %eax\n"          \
  "int $0x80\n"

}  // namespace classify::platform::kernel
