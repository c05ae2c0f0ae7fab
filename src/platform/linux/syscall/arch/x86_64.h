// x86-64: the system call instruction, the entry and the signal return.
#pragma once

namespace classify::platform::kernel {

// Each argument is bound to the register the kernel takes it in. There is one
// function for each number of arguments, up to the four the program needs: a
// call with more does not compile. The kernel changes rcx and r11 besides
// rax, and may read or write the memory the arguments point to.
inline long SystemCall(long number, long first) {
  register long rax asm("rax") = number;
  register long rdi asm("rdi") = first;
  asm volatile("syscall" : "+r"(rax) : "r"(rdi) : "rcx", "r11", "memory");
  return rax;
}

inline long SystemCall(long number, long first, long second) {
  register long rax asm("rax") = number;
  register long rdi asm("rdi") = first;
  register long rsi asm("rsi") = second;
  asm volatile("syscall"
               : "+r"(rax)
               : "r"(rdi), "r"(rsi)
               : "rcx", "r11", "memory");
  return rax;
}

inline long SystemCall(long number, long first, long second, long third) {
  register long rax asm("rax") = number;
  register long rdi asm("rdi") = first;
  register long rsi asm("rsi") = second;
  register long rdx asm("rdx") = third;
  asm volatile("syscall"
               : "+r"(rax)
               : "r"(rdi), "r"(rsi), "r"(rdx)
               : "rcx", "r11", "memory");
  return rax;
}

inline long SystemCall(long number, long first, long second, long third,
                       long fourth) {
  register long rax asm("rax") = number;
  register long rdi asm("rdi") = first;
  register long rsi asm("rsi") = second;
  register long rdx asm("rdx") = third;
  register long r10 asm("r10") = fourth;
  asm volatile("syscall"
               : "+r"(rax)
               : "r"(rdi), "r"(rsi), "r"(rdx), "r"(r10)
               : "rcx", "r11", "memory");
  return rax;
}

// The process starts here with the stack holding the argument count, the
// arguments, the environment and the auxiliary vector. The frame pointer is
// cleared and the return address marked undefined, so that debuggers end the
// call chain here, and the stack is aligned for the call.
#define CLASSIFY_START          \
  ".cfi_undefined rip\n"        \
  "xorl %ebp, %ebp\n"           \
  "movq %rsp, %rdi\n"           \
  "andq $-16, %rsp\n"           \
  "call classify_start_linux\n" \
  "hlt\n"

// A signal handler returns through code of the program's own: the kernel's
// rt_sigreturn, in exactly the bytes by which debuggers and unwinders know a
// signal frame.
#define CLASSIFY_SIGNAL_RETURN \
  "movq $15, %rax\n"           \
  "syscall\n"

}  // namespace classify::platform::kernel
