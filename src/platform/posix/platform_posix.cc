// The platform on POSIX: descriptors 0, 1 and 2 stand for the standard
// handles, and errno values come back as the Windows codes the program reports.
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/error_from_errno.h"
#include "platform/posix/program_file.h"

namespace classify::platform {
namespace {

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

// A descriptor handed to us in non-blocking mode would fail with EAGAIN where
// the synchronous calls wait; wait for it instead. Returns 0 or the error.
int WaitUntilReady(int descriptor, short events) {
  pollfd ready = {descriptor, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Whether a call that failed with *error should simply be made again. When
// waiting for it fails, *error becomes that failure.
bool ShouldRetry(int descriptor, short events, int* error) {
  if (*error == EINTR) return true;
  if (*error == EAGAIN || *error == EWOULDBLOCK) {
    *error = WaitUntilReady(descriptor, events);
    return *error == 0;
  }
  return false;
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
  int descriptor = stream == StandardStream::kInput    ? STDIN_FILENO
                   : stream == StandardStream::kOutput ? STDOUT_FILENO
                                                       : STDERR_FILENO;
  if (fcntl(descriptor, F_GETFD) < 0) return kNoHandle;
  return static_cast<Handle>(descriptor);
}

FileType FileTypeOf(Handle handle) {
  struct stat status = {};
  if (fstat(Descriptor(handle), &status) != 0) return FileType::kUnknown;
  return S_ISCHR(status.st_mode) ? FileType::kCharacter : FileType::kOther;
}

ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
  *count = 0;
  for (;;) {
    ssize_t got = read(Descriptor(handle), buffer, size);
    if (got >= 0) {
      *count = static_cast<std::uint32_t>(got);
      return kNoError;
    }
    int error = errno;
    if (!ShouldRetry(Descriptor(handle), POLLIN, &error)) {
      return ErrorFromErrno(error);
    }
  }
}

ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  while (count > 0) {
    ssize_t put = write(Descriptor(handle), bytes, count);
    if (put > 0) {
      bytes += put;
      count -= static_cast<std::uint32_t>(put);
      continue;
    }
    // A device that takes nothing would otherwise be asked for ever.
    if (put == 0) return kWriteFault;
    int error = errno;
    if (!ShouldRetry(Descriptor(handle), POLLOUT, &error)) {
      return ErrorFromErrno(error);
    }
  }
  return kNoError;
}

void CloseHandle(Handle handle) {
  close(Descriptor(handle));
}

ErrorCode OpenRegularFile(const char* path, Handle* file) {
  *file = kNoHandle;
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK does not.
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return ErrorFromErrno(errno);
  struct stat status = {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return kAccessDenied;
  }
  *file = static_cast<Handle>(descriptor);
  return kNoError;
}

namespace {

struct ModuleSearch {
  std::uintptr_t address;
  std::uintptr_t base;
  const char* path;
  bool found;
};

// dl_iterate_phdr sees the main program of a static binary as well, where
// dladdr does not. A module's base is the address of its lowest segment.
int FindModule(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  std::uintptr_t lowest = UINTPTR_MAX;
  bool holds_address = false;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (start < lowest) lowest = start;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      holds_address = true;
    }
  }
  if (!holds_address) return 0;
  search->base = lowest;
  search->path = info->dlpi_name;
  search->found = true;
  return 1;
}

ModuleSearch SearchModules(std::uintptr_t address) {
  ModuleSearch search = {address, 0, nullptr, false};
  dl_iterate_phdr(FindModule, &search);
  return search;
}

// The longest path the kernel gives, with its terminating zero. Kept out of
// the stack: the failure path needs no more of it than a normal run does.
char g_program_path[4096];

// The program's own file. Without /proc (a chroot, a container), the path the
// program was started by still names it.
std::string_view ProgramPath() {
  ssize_t length =
      readlink(kProgramLink, g_program_path, sizeof g_program_path);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof g_program_path) {
    return FileOfProgramLink(
        {g_program_path, static_cast<std::size_t>(length)});
  }
  // The auxiliary vector holds the address as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* started_by = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return started_by == nullptr ? std::string_view() : started_by;
}

}  // namespace

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  ModuleSearch search = SearchModules(address);
  if (search.found) *base = search.base;
  return search.found;
}

ErrorCode ModuleFileName(std::uintptr_t base, char* path, std::uint32_t size,
                         std::uint32_t* length) {
  *length = 0;
  std::string_view found;
  if (base != 0) {
    ModuleSearch search = SearchModules(base);
    if (!search.found || search.base != base) return kModuleNotFound;
    // The main program has no name of its own in the module list.
    if (search.path != nullptr) found = search.path;
  }
  if (found.empty()) found = ProgramPath();
  if (found.empty()) return kFileNotFound;
  return CopyPath(found, path, size, length);
}

void EndProcess(std::int32_t exit_code) {
  _exit(exit_code);
}

}  // namespace classify::platform
