// The Linux kernel's system calls, made directly: the program links no C
// library. A call returns its result, or minus the error number.
//
// How a call is made is each processor's own, and so is how the process
// starts: the build names the processor's file in arch/ (from the list of
// processors). Every call the program makes exists on every processor in the
// same form (the *at and ppoll forms, which the newer processors have
// alone), so one list of calls serves them all; what the kernels share is
// decided here once, and a processor's file overrides only what its kernel
// lays out its own way.
#pragma once

#include <asm/stat.h>
#include <asm/unistd.h>
#include <linux/fcntl.h>
#include <linux/stat.h>

#include <cstdint>

#ifndef CLASSIFY_PROCESSOR_CALLS
#error "the build names no file of system calls for this processor"
#endif
#include CLASSIFY_PROCESSOR_CALLS

// The process's entry point: the processor's code, named and framed for the
// linker and for debuggers the same way on every one.
#define CLASSIFY_ENTRY_POINT        \
  ".text\n"                         \
  ".globl _start\n"                 \
  ".type _start, %function\n"       \
  "_start:\n"                       \
  ".cfi_startproc\n" CLASSIFY_START \
  ".cfi_endproc\n"                  \
  ".size _start, . - _start\n"

namespace classify::platform::kernel {

// A 32-bit processor's plain calls give 32-bit file sizes and fail on a
// larger file: the 64 forms, which only those processors have, serve any.
// A processor whose kernel lacks both has statx.
#ifdef CLASSIFY_FILE_MODE_BY_STATX
constexpr long kDescriptorControl = __NR_fcntl;
#elif defined(__NR_fstatat64)
constexpr long kFileStatusAt = __NR_fstatat64;
using FileStatus = struct stat64;
constexpr long kDescriptorControl = __NR_fcntl64;
#else
constexpr long kFileStatusAt = __NR_newfstatat;
using FileStatus = struct stat;
constexpr long kDescriptorControl = __NR_fcntl;
#endif

#ifndef CLASSIFY_OWN_SIGNAL_ACTION
// The kernel's form of a signal action: SIG_DFL (0), SIG_IGN (1) or a
// handler's address, its flags, how the handler returns (where the program
// gives that), and the signals blocked while it runs, as the kernel's set of
// signals, which rt_sigprocmask takes too.
struct SignalAction {
  unsigned long handler;
  unsigned long flags;
  void (*restorer)();
  unsigned long mask[8 / sizeof(unsigned long)];  // 64 signals
};
#endif

#ifdef CLASSIFY_SIGNAL_RETURN
// A handler returns through the processor file's code, named in its action,
// as the C libraries do: it does not depend on the kernel's vDSO being
// there. Debuggers know a signal frame by the name __restore_rt and by the
// code's bytes, and the nop before them keeps a look-up at the return
// address minus one inside the stub.
#define CLASSIFY_SIGNAL_RETURN_STUB        \
  ".text\n"                                \
  "nop\n"                                  \
  ".type __restore_rt, %function\n"        \
  "__restore_rt:\n" CLASSIFY_SIGNAL_RETURN \
  ".size __restore_rt, . - __restore_rt\n"

extern "C" void __restore_rt();  // NOLINT(bugprone-reserved-identifier)

inline void SetSignalReturn(SignalAction* action) {
  action->flags |= 0x04000000;  // SA_RESTORER
  action->restorer = __restore_rt;
}
#else
// A handler returns through the kernel's own code: nothing of ours.
#define CLASSIFY_SIGNAL_RETURN_STUB ""

inline void SetSignalReturn(SignalAction* /*action*/) {}
#endif

// A pointer as the kernel takes it.
template <typename Pointer>
long Address(Pointer* pointer) {
  return static_cast<long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The mode of an open file: its type and permissions, or minus the error.
inline long FileModeOf(int descriptor) {
#ifdef CLASSIFY_FILE_MODE_BY_STATX
  struct statx status = {};
  long result = SystemCall(__NR_statx, descriptor, Address(""), AT_EMPTY_PATH,
                           STATX_TYPE | STATX_MODE, Address(&status));
  return result < 0 ? result : static_cast<long>(status.stx_mode);
#else
  FileStatus status = {};
  long result = SystemCall(kFileStatusAt, descriptor, Address(""),
                           Address(&status), AT_EMPTY_PATH);
  return result < 0 ? result : static_cast<long>(status.st_mode);
#endif
}

}  // namespace classify::platform::kernel
