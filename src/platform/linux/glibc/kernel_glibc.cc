// The kernel calls through the GNU C library, for the build over it: any
// processor, and the sanitizers and valgrind, which need the library.
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "platform/linux/kernel.h"

namespace classify::platform::kernel {
namespace {

// The kernel's way: the result, or minus the error number.
long Result(long result) {
  return result < 0 ? -errno : result;
}

}  // namespace

long Read(int descriptor, void* buffer, std::size_t size) {
  return Result(read(descriptor, buffer, size));
}

long Write(int descriptor, const void* bytes, std::size_t count) {
  return Result(write(descriptor, bytes, count));
}

long Poll(int descriptor, short events) {
  pollfd ready = {descriptor, events, 0};
  return Result(poll(&ready, 1, -1));
}

long DescriptorFlags(int descriptor) {
  return Result(fcntl(descriptor, F_GETFD));
}

long FileMode(int descriptor) {
  struct stat status = {};
  if (fstat(descriptor, &status) != 0) return -errno;
  return static_cast<long>(status.st_mode);
}

long Open(const char* path, int flags) {
  return Result(openat(AT_FDCWD, path, flags));
}

long Close(int descriptor) {
  return Result(close(descriptor));
}

long ReadLink(const char* path, char* buffer, std::size_t size) {
  return Result(readlink(path, buffer, size));
}

long IgnoreSignal(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  return Result(sigaction(signal_number, &action, nullptr));
}

long RestoreDefaultAction(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  return Result(sigaction(signal_number, &action, nullptr));
}

long CatchSignal(int signal_number, SignalHandler handler) {
  struct sigaction action = {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  return Result(sigaction(signal_number, &action, nullptr));
}

long UnblockSignal(int signal_number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  return Result(sigprocmask(SIG_UNBLOCK, &signals, nullptr));
}

void ExitGroup(int exit_code) {
  _exit(exit_code);
}

namespace {

struct ModuleSearch {
  std::uintptr_t address;
  Module* module;
  bool found;
};

// dl_iterate_phdr sees the main program of a static binary as well, where
// dladdr does not. A module's base is the address of its lowest segment.
int SearchModule(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  std::uintptr_t lowest = UINTPTR_MAX;
  bool holds_address = false;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (start < lowest) lowest = start;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      holds_address = true;
    }
  }
  if (!holds_address) return 0;
  *search->module = {lowest, info->dlpi_name == nullptr ? "" : info->dlpi_name};
  search->found = true;
  return 1;
}

}  // namespace

bool FindModule(std::uintptr_t address, Module* module) {
  ModuleSearch search = {address, module, false};
  dl_iterate_phdr(SearchModule, &search);
  return search.found;
}

const char* StartedBy() {
  // The auxiliary vector holds the address as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<const char*>(getauxval(AT_EXECFN));
}

}  // namespace classify::platform::kernel
