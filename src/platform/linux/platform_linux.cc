// The platform on Linux: descriptors 0, 1 and 2 stand for the standard
// handles, and the kernel's error numbers come back as the Windows codes the
// program reports. Written once over the kernel calls of kernel.h, however
// the build makes them.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/linux/error_from_errno.h"
#include "platform/linux/kernel.h"
#include "platform/platform.h"

namespace classify::platform {
namespace {

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

int ErrorNumber(long result) {
  return static_cast<int>(-result);
}

// A descriptor handed to us in non-blocking mode would fail with EAGAIN where
// the synchronous calls wait; wait for it instead. Returns 0 or the error.
int WaitUntilReady(int descriptor, short events) {
  for (;;) {
    long result = kernel::Poll(descriptor, events);
    if (result >= 0) return 0;
    if (ErrorNumber(result) != EINTR) return ErrorNumber(result);
  }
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

// The link to the program's file; absent without /proc (a chroot, a
// container), where the path the program was started by names it instead.
constexpr char kProgramLink[] = "/proc/self/exe";

// The file a link of kProgramLink names. The kernel adds " (deleted)" when
// the file was replaced while the program runs, as by an upgrade under a
// waiting program; the program's file is still the one of that name.
constexpr std::string_view FileOfProgramLink(std::string_view link) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.remove_suffix(kDeleted.size());
  return link;
}

// Copies source into a buffer of size bytes, zero-terminated: a path that does
// not fit is cut and says so.
ErrorCode CopyPath(std::string_view source, char* path, std::uint32_t size,
                   std::uint32_t* length) {
  bool cut = source.size() > size - 1;
  if (cut) source.remove_suffix(source.size() - (size - 1));
  for (std::size_t i = 0; i < source.size(); ++i) path[i] = source[i];
  path[source.size()] = '\0';
  *length = static_cast<std::uint32_t>(source.size());
  return cut ? kInsufficientBuffer : kNoError;
}

// The program's own file, read from its link into path. Without /proc the
// path it was started by still names it.
ErrorCode ProgramPath(char* path, std::uint32_t size, std::uint32_t* length) {
  long linked = kernel::ReadLink(kProgramLink, path, size);
  if (linked >= 0 && std::cmp_less(linked, size)) {
    std::string_view file =
        FileOfProgramLink({path, static_cast<std::size_t>(linked)});
    return CopyPath(file, path, size, length);
  }
  if (linked >= 0) return CopyPath({path, size}, path, size, length);  // cut
  const char* started_by = kernel::StartedBy();
  if (started_by == nullptr) return kFileNotFound;
  return CopyPath(started_by, path, size, length);
}

}  // namespace

// Whether a descriptor is open is told by the first call on it, which fails
// with EBADF where it is not: asking before it would cost a call each run.
Handle StandardHandle(StandardStream stream) {
  int descriptor = stream == StandardStream::kInput    ? 0
                   : stream == StandardStream::kOutput ? 1
                                                       : 2;
  return static_cast<Handle>(descriptor);
}

FileType FileTypeOf(Handle handle) {
  long mode = kernel::FileMode(Descriptor(handle));
  if (mode < 0) return FileType::kUnknown;
  return S_ISCHR(mode) ? FileType::kCharacterDevice : FileType::kOther;
}

ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
  *count = 0;
  for (;;) {
    long got = kernel::Read(Descriptor(handle), buffer, size);
    if (got >= 0) {
      *count = static_cast<std::uint32_t>(got);
      return kNoError;
    }
    int error = ErrorNumber(got);
    // Standard input closed: not there at all. Open for writing alone, it is
    // there but cannot be read, which EBADF says too.
    if (error == EBADF && handle == StandardHandle(StandardStream::kInput) &&
        kernel::DescriptorFlags(Descriptor(handle)) < 0) {
      return kIoInputNotAvailable;
    }
    if (!ShouldRetry(Descriptor(handle), POLLIN, &error)) {
      return ErrorFromErrno(error);
    }
  }
}

ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  while (count > 0) {
    long put = kernel::Write(Descriptor(handle), bytes, count);
    if (put > 0) {
      bytes += put;
      count -= static_cast<std::uint32_t>(put);
      continue;
    }
    // A device that takes nothing would otherwise be asked for ever.
    if (put == 0) return kWriteFault;
    int error = ErrorNumber(put);
    if (!ShouldRetry(Descriptor(handle), POLLOUT, &error)) {
      return ErrorFromErrno(error);
    }
  }
  return kNoError;
}

void CloseHandle(Handle handle) {
  kernel::Close(Descriptor(handle));
}

ErrorCode OpenRegularFile(const char* path, Handle* file) {
  *file = kNoHandle;
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK does not.
  long descriptor =
      kernel::Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return ErrorFromErrno(ErrorNumber(descriptor));
  int opened = static_cast<int>(descriptor);
  long mode = kernel::FileMode(opened);
  if (mode < 0 || !S_ISREG(mode)) {
    kernel::Close(opened);
    return kAccessDenied;
  }
  *file = static_cast<Handle>(opened);
  return kNoError;
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  kernel::Module module = {};
  if (!kernel::FindModule(address, &module)) return false;
  *base = module.base;
  return true;
}

// A path is bytes: one form serves every code page.
ErrorCode ModuleFileName(std::uintptr_t base, CodePage /*code_page*/,
                         char* path, std::uint32_t size,
                         std::uint32_t* length) {
  *length = 0;
  if (size == 0) return kInsufficientBuffer;
  if (base != 0) {
    kernel::Module module = {};
    if (!kernel::FindModule(base, &module) || module.base != base) {
      return kModuleNotFound;
    }
    // The program has no name of its own in the module list.
    if (*module.path != '\0') return CopyPath(module.path, path, size, length);
  }
  return ProgramPath(path, size, length);
}

char PathSeparator() {
  return '/';
}

bool IsLeadByte(std::uint8_t /*byte*/) {
  return false;
}

// One code page: the terminal's.
void ConvertToOemCodePage(char* /*text*/, CodePage /*code_page*/) {}

// A terminal takes bytes.
bool WriteToWideConsole(Handle /*handle*/, std::string_view /*text*/,
                        CodePage /*code_page*/) {
  return false;
}

std::string_view SystemHelpOption() {
  return "--help";
}

void EndProcess(std::int32_t exit_code) {
  kernel::ExitGroup(exit_code);
}

}  // namespace classify::platform
