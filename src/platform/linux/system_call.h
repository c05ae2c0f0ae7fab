// The Linux kernel's system calls on x86-64, made directly: the program links
// no C library. A call returns its result, or minus the error number.
#pragma once

#include <cstdint>

namespace classify::platform::kernel {

inline long Call(long number, long first = 0, long second = 0, long third = 0,
                 long fourth = 0) {
  long result = 0;
  // The kernel takes the fourth argument in r10, and it changes rcx and r11.
  asm volatile(
      "mov %5, %%r10\n\t"
      "syscall"
      : "=a"(result)
      : "a"(number), "D"(first), "S"(second), "d"(third), "r"(fourth)
      : "rcx", "r11", "r10", "memory");
  return result;
}

template <typename Pointer>
long Address(Pointer* pointer) {
  return static_cast<long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Results from -4095 to -1 are errors.
inline bool Failed(long result) {
  return result < 0 && result > -4096;
}

inline int ErrorNumber(long result) {
  return static_cast<int>(-result);
}

}  // namespace classify::platform::kernel
