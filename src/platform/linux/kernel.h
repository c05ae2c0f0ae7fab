// The kernel calls the Linux backend is made of. Each returns what the kernel
// returns: a result of 0 or more, or minus the error number.
//
// Two ways to make them, one linked into each build: syscall/ makes the
// system calls itself (no C library; one file a processor in syscall/arch/),
// glibc/ goes through the GNU C library (any processor). Each also finds the
// program's modules and the path it was started by in its own way.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace classify::platform::kernel {

long Read(int descriptor, void* buffer, std::size_t size);
long Write(int descriptor, const void* bytes, std::size_t count);

// Waits, with no time-out, until the descriptor is ready for events.
long Poll(int descriptor, short events);

// The descriptor's flags (fcntl F_GETFD): fails when it is not open.
long DescriptorFlags(int descriptor);

// The type and permission bits of an open file (fstat's st_mode).
long FileMode(int descriptor);

// Opens a path relative to the working folder (openat with AT_FDCWD).
long Open(const char* path, int flags);
long Close(int descriptor);
long ReadLink(const char* path, char* buffer, std::size_t size);

// What a signal does: nothing, its default action, or a call of a handler
// that is given the signal's information.
using SignalHandler = void (*)(int, siginfo_t*, void*);
long IgnoreSignal(int signal_number);
long RestoreDefaultAction(int signal_number);
long CatchSignal(int signal_number, SignalHandler handler);

// Takes a signal out of the blocked ones, which a process inherits from the
// one that started it.
long UnblockSignal(int signal_number);

[[noreturn]] void ExitGroup(int exit_code);

// A loaded module: its base (the address of its lowest segment) and its path,
// empty for the program itself.
struct Module {
  std::uintptr_t base;
  const char* path;
};

// The module that holds address, if any.
bool FindModule(std::uintptr_t address, Module* module);

// The path the program was started by (the auxiliary vector's AT_EXECFN),
// null when it is not known.
const char* StartedBy();

}  // namespace classify::platform::kernel
