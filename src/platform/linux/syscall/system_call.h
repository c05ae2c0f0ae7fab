// The Linux kernel's system calls on x86-64, made directly: the program links
// no C library. A call returns its result, or minus the error number.
//
// Each argument is bound to the register the kernel takes it in. There is one
// function for each number of arguments, up to the four the program needs: a
// call with more does not compile.
#pragma once

#include <cstdint>

namespace classify::platform::kernel {

// The kernel changes rcx and r11 besides rax, and may read or write the
// memory the arguments point to.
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

// A pointer as the kernel takes it.
template <typename Pointer>
long Address(Pointer* pointer) {
  return static_cast<long>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace classify::platform::kernel
