// The Linux kernel's system calls, made directly: the program links no C
// library. A call returns its result, or minus the error number.
//
// How a call is made is each processor's own, and so is how the process
// starts and how a signal handler returns: arch/ holds one file for each.
// Every call the program makes exists on every processor in the same form
// (the *at and ppoll forms, which the newer processors have alone), so one
// list of calls serves them all.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include "platform/linux/syscall/arch/x86_64.h"
#elif defined(__aarch64__)
#include "platform/linux/syscall/arch/aarch64.h"
#elif defined(__i386__)
#include "platform/linux/syscall/arch/i386.h"
#elif defined(__arm__)
#include "platform/linux/syscall/arch/arm.h"
#elif defined(__riscv) && __riscv_xlen == 64
#include "platform/linux/syscall/arch/riscv64.h"
#elif defined(__s390x__)
#include "platform/linux/syscall/arch/s390x.h"
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include "platform/linux/syscall/arch/powerpc64le.h"
#else
#error "no system calls for this processor: build over the C library"
#endif

namespace classify::platform::kernel {

// A pointer as the kernel takes it.
template <typename Pointer>
long Address(Pointer* pointer) {
  return static_cast<long>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace classify::platform::kernel
