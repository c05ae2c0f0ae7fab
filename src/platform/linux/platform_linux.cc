// The platform on Linux without a C library: descriptors 0, 1 and 2 stand for
// the standard handles, the kernel is called directly, and its error numbers
// come back as the Windows codes the program reports.
#include <asm/stat.h>
#include <asm/unistd.h>
#include <linux/auxvec.h>
#include <linux/fcntl.h>
#include <linux/poll.h>
#include <linux/stat.h>

#include <cstdint>
#include <string_view>

#include "platform/linux/startup.h"
#include "platform/linux/system_call.h"
#include "platform/platform.h"
#include "platform/posix/error_from_errno.h"
#include "platform/posix/program_file.h"

// From the linker: the program's first byte and the end of its data. Hidden,
// so that they are reached relative to the code, without a pointer that
// would need relocating.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const char __ehdr_start;
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const char _end;

namespace classify::platform {

const std::uintptr_t* g_start_stack = nullptr;

namespace {

using kernel::Address;
using kernel::Call;
using kernel::ErrorNumber;
using kernel::Failed;

long Descriptor(Handle handle) {
  return static_cast<long>(handle);
}

bool IsOpen(long descriptor) {
  return !Failed(Call(__NR_fcntl, descriptor, F_GETFD));
}

// The type bits of a file's mode, or 0 when it cannot be asked.
unsigned ModeType(long descriptor) {
  struct stat status = {};
  if (Failed(Call(__NR_newfstatat, descriptor, Address(""), Address(&status),
                  AT_EMPTY_PATH))) {
    return 0;
  }
  return status.st_mode & S_IFMT;
}

// A descriptor handed to us in non-blocking mode would fail with EAGAIN where
// the synchronous calls wait; wait for it instead. Returns 0 or the error.
int WaitUntilReady(long descriptor, short events) {
  pollfd ready = {static_cast<int>(descriptor), events, 0};
  for (;;) {
    long result = Call(__NR_poll, Address(&ready), 1, -1);
    if (!Failed(result)) return 0;
    if (ErrorNumber(result) != EINTR) return ErrorNumber(result);
  }
}

// Whether a call that failed with *error should simply be made again. When
// waiting for it fails, *error becomes that failure.
bool ShouldRetry(long descriptor, short events, int* error) {
  if (*error == EINTR) return true;
  if (*error == EAGAIN) {
    *error = WaitUntilReady(descriptor, events);
    return *error == 0;
  }
  return false;
}

// The program is the only module there is.
std::uintptr_t ImageBase() {
  return reinterpret_cast<std::uintptr_t>(&__ehdr_start);
}

// The longest path the kernel gives, with its terminating zero. Kept out of
// the stack: the failure path needs no more of it than a normal run does.
char g_program_path[4096];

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

std::string_view ProgramPath() {
  long length = Call(__NR_readlink, Address(kProgramLink),
                     Address(g_program_path), sizeof g_program_path);
  if (!Failed(length) && length > 0 &&
      static_cast<std::size_t>(length) < sizeof g_program_path) {
    return FileOfProgramLink(
        {g_program_path, static_cast<std::size_t>(length)});
  }
  const char* started_by = StartedBy();
  return started_by == nullptr ? std::string_view() : started_by;
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
  long descriptor = stream == StandardStream::kInput    ? 0
                    : stream == StandardStream::kOutput ? 1
                                                        : 2;
  return IsOpen(descriptor) ? static_cast<Handle>(descriptor) : kNoHandle;
}

FileType FileTypeOf(Handle handle) {
  unsigned type = ModeType(Descriptor(handle));
  if (type == 0) return FileType::kUnknown;
  return type == S_IFCHR ? FileType::kCharacter : FileType::kOther;
}

ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
  *count = 0;
  for (;;) {
    long got = Call(__NR_read, Descriptor(handle), Address(buffer), size);
    if (!Failed(got)) {
      *count = static_cast<std::uint32_t>(got);
      return kNoError;
    }
    int error = ErrorNumber(got);
    if (!ShouldRetry(Descriptor(handle), POLLIN, &error)) {
      return ErrorFromErrno(error);
    }
  }
}

ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  while (count > 0) {
    long put = Call(__NR_write, Descriptor(handle), Address(bytes), count);
    if (!Failed(put) && put > 0) {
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
  Call(__NR_close, Descriptor(handle));
}

ErrorCode OpenRegularFile(const char* path, Handle* file) {
  *file = kNoHandle;
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK does not.
  long descriptor = Call(__NR_openat, AT_FDCWD, Address(path),
                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Failed(descriptor)) return ErrorFromErrno(ErrorNumber(descriptor));
  if (ModeType(descriptor) != S_IFREG) {
    Call(__NR_close, descriptor);
    return kAccessDenied;
  }
  *file = static_cast<Handle>(descriptor);
  return kNoError;
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  auto end = reinterpret_cast<std::uintptr_t>(&_end);
  if (address < ImageBase() || address >= end) return false;
  *base = ImageBase();
  return true;
}

ErrorCode ModuleFileName(std::uintptr_t base, char* path, std::uint32_t size,
                         std::uint32_t* length) {
  *length = 0;
  if (base != 0 && base != ImageBase()) return kModuleNotFound;
  std::string_view found = ProgramPath();
  if (found.empty()) return kFileNotFound;
  return CopyPath(found, path, size, length);
}

void EndProcess(std::int32_t exit_code) {
  for (;;) Call(__NR_exit_group, exit_code);
}

}  // namespace classify::platform
