// The kernel calls made directly, for the build without a C library on
// Linux. What differs between processors is in the processor's own file
// (arch/); the calls are the same on every one.
#include <asm/unistd.h>
#include <linux/auxvec.h>
#include <linux/fcntl.h>
#include <linux/poll.h>

#include <cstdint>

#include "platform/linux/kernel.h"
#include "platform/linux/syscall/start_stack.h"
#include "platform/linux/syscall/system_call.h"

// How a signal handler returns, where the processor needs code of ours for
// it.
asm(CLASSIFY_SIGNAL_RETURN_STUB);

namespace classify::platform {

// The platform's one object of its own: null when the process did not start
// at our entry point (as in the tests).
const std::uintptr_t* g_start_stack = nullptr;

namespace kernel {

long Read(int descriptor, void* buffer, std::size_t size) {
  return SystemCall(__NR_read, descriptor, Address(buffer),
                    static_cast<long>(size));
}

long Write(int descriptor, const void* bytes, std::size_t count) {
  return SystemCall(__NR_write, descriptor, Address(bytes),
                    static_cast<long>(count));
}

// With no signal mask, ppoll takes no fifth argument, its size.
long Poll(int descriptor, short events) {
  pollfd ready = {descriptor, events, 0};
  return SystemCall(__NR_ppoll, Address(&ready), 1, 0, 0);
}

long DescriptorFlags(int descriptor) {
  return SystemCall(kDescriptorControl, descriptor, F_GETFD);
}

long FileMode(int descriptor) {
  return FileModeOf(descriptor);
}

long Open(const char* path, int flags) {
  // A 32-bit processor opens a file over 2 GiB only when asked to; a 64-bit
  // one always does.
  constexpr int kLargeFile = sizeof(long) == 4 ? O_LARGEFILE : 0;
  return SystemCall(__NR_openat, AT_FDCWD, Address(path), flags | kLargeFile);
}

long Close(int descriptor) {
  return SystemCall(__NR_close, descriptor);
}

long ReadLink(const char* path, char* buffer, std::size_t size) {
  return SystemCall(__NR_readlinkat, AT_FDCWD, Address(path), Address(buffer),
                    static_cast<long>(size));
}

namespace {

long SetAction(int signal_number, unsigned long handler, unsigned int flags) {
  SignalAction action = {};
  action.handler = handler;
  action.flags = flags;
  SetSignalReturn(&action);
  return SystemCall(__NR_rt_sigaction, signal_number, Address(&action), 0,
                    sizeof action.mask);
}

}  // namespace

long IgnoreSignal(int signal_number) {
  return SetAction(signal_number, 1, 0);
}

long RestoreDefaultAction(int signal_number) {
  return SetAction(signal_number, 0, 0);
}

long CatchSignal(int signal_number, SignalHandler handler) {
  return SetAction(signal_number, reinterpret_cast<unsigned long>(handler),
                   SA_SIGINFO);
}

long UnblockSignal(int signal_number) {
  // As the kernel holds a set, as in an action: one bit a signal, in words
  // of its own size.
  constexpr int kWordBits = 8 * sizeof(unsigned long);
  decltype(SignalAction::mask) signals = {};
  int bit = signal_number - 1;
  signals[bit / kWordBits] = 1UL << (bit % kWordBits);
  return SystemCall(__NR_rt_sigprocmask, SIG_UNBLOCK, Address(signals), 0,
                    sizeof signals);
}

void ExitGroup(int exit_code) {
  for (;;) SystemCall(__NR_exit_group, exit_code);
}

// The program is the only module there is.
bool FindModule(std::uintptr_t address, Module* module) {
  auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  auto end = reinterpret_cast<std::uintptr_t>(&_end);
  if (address < base || address >= end) return false;
  *module = {base, ""};
  return true;
}

// Looked up only when a report needs it, so that a normal start does no more
// than the kernel did.
const char* StartedBy() {
  if (g_start_stack == nullptr) return nullptr;
  // Past the arguments and the environment to the auxiliary vector.
  const std::uintptr_t* at = g_start_stack + 1 + g_start_stack[0] + 1;
  while (*at != 0) ++at;
  for (const std::uintptr_t* entry = at + 1; entry[0] != AT_NULL; entry += 2) {
    // The vector holds the address as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (entry[0] == AT_EXECFN) return reinterpret_cast<const char*>(entry[1]);
  }
  return nullptr;
}

}  // namespace kernel
}  // namespace classify::platform
