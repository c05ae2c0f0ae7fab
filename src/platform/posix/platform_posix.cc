// The platform on POSIX: descriptors 0, 1 and 2 stand for the standard
// handles, and errno values come back as the Windows codes the program reports.
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"

namespace classify::platform {
namespace {

std::uint32_t last_error = 0;

std::uint32_t WindowsCodeFromErrno(int error) {
  switch (error) {
    case EBADF:
      return 6;  // invalid handle
    case EACCES:
    case EPERM:
      return 5;  // access denied
    case ENOENT:
      return 2;  // file not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return 112;  // disk full
    case EPIPE:
      return 232;  // the pipe is being closed
    case EIO:
      return 1117;  // device I/O error
    case EISDIR:
      return 1;  // invalid function
    case EINVAL:
      return 87;  // invalid parameter
    default:
      return 31;  // device not functioning
  }
}

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

// A descriptor handed to us in non-blocking mode would fail with EAGAIN where
// the synchronous calls wait; wait for it instead.
bool WaitUntilReady(int descriptor, short events) {
  pollfd ready = {descriptor, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether a failed call should simply be made again.
bool ShouldRetry(int descriptor, short events) {
  if (errno == EINTR) return true;
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    return WaitUntilReady(descriptor, events);
  }
  return false;
}

bool Fail() {
  last_error = WindowsCodeFromErrno(errno);
  return false;
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
  int descriptor = stream == StandardStream::kInput    ? STDIN_FILENO
                   : stream == StandardStream::kOutput ? STDOUT_FILENO
                                                       : STDERR_FILENO;
  if (fcntl(descriptor, F_GETFD) < 0) return kInvalidHandle;
  return static_cast<Handle>(descriptor);
}

FileType FileTypeOf(Handle handle) {
  struct stat status = {};
  if (fstat(Descriptor(handle), &status) != 0) return FileType::kUnknown;
  return S_ISCHR(status.st_mode) ? FileType::kCharacter : FileType::kOther;
}

bool ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t* count) {
  *count = 0;
  for (;;) {
    ssize_t got = read(Descriptor(handle), buffer, size);
    if (got >= 0) {
      *count = static_cast<std::uint32_t>(got);
      return true;
    }
    if (!ShouldRetry(Descriptor(handle), POLLIN)) return Fail();
  }
}

bool WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  while (count > 0) {
    ssize_t put = write(Descriptor(handle), bytes, count);
    if (put >= 0) {
      bytes += put;
      count -= static_cast<std::uint32_t>(put);
    } else if (!ShouldRetry(Descriptor(handle), POLLOUT)) {
      return Fail();
    }
  }
  return true;
}

void CloseHandle(Handle handle) {
  close(Descriptor(handle));
}

Handle OpenRegularFile(const char* path) {
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK does not.
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return kInvalidHandle;
  struct stat status = {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return kInvalidHandle;
  }
  return static_cast<Handle>(descriptor);
}

std::uint32_t LastError() {
  return last_error;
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

std::uint32_t CopyPath(const char* source, std::uint32_t length, char* path,
                       std::uint32_t size) {
  if (size == 0) return 0;
  if (length > size - 1) length = size - 1;
  for (std::uint32_t i = 0; i < length; ++i) path[i] = source[i];
  path[length] = '\0';
  return length;
}

std::uint32_t ProgramPath(char* path, std::uint32_t size) {
  char link[4096];
  ssize_t length = readlink("/proc/self/exe", link, sizeof link);
  if (length <= 0) return 0;
  return CopyPath(link, static_cast<std::uint32_t>(length), path, size);
}

}  // namespace

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  ModuleSearch search = SearchModules(address);
  if (search.found) *base = search.base;
  return search.found;
}

std::uint32_t ModuleFileName(std::uintptr_t base, char* path,
                             std::uint32_t size) {
  if (base != 0) {
    ModuleSearch search = SearchModules(base);
    // The main program has no name of its own in the module list.
    if (!search.found || search.base != base) return 0;
    if (search.path != nullptr && search.path[0] != '\0') {
      std::uint32_t length = 0;
      while (search.path[length] != '\0') ++length;
      return CopyPath(search.path, length, path, size);
    }
  }
  return ProgramPath(path, size);
}

char PathSeparator() {
  return '/';
}

bool IsLeadByte(std::uint8_t /*byte*/) {
  return false;
}

void ConvertToOemCodePage(char* /*text*/) {}

void EndProcess(std::int32_t exit_code) {
  _exit(exit_code);
}

}  // namespace classify::platform
