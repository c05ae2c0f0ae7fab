// The platform on Windows: the program's calls are the kernel's own.
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace classify::platform {
namespace {

// The program carries handles and addresses as integers; the system takes
// them as pointers.
HANDLE ToWindows(Handle handle) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<HANDLE>(handle);
}

// Each call that can fail gives GetLastError() where it failed.
ErrorCode Outcome(BOOL succeeded) {
  return succeeded != 0 ? kNoError : GetLastError();
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
  DWORD which = stream == StandardStream::kInput    ? STD_INPUT_HANDLE
                : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                    : STD_ERROR_HANDLE;
  return reinterpret_cast<Handle>(GetStdHandle(which));
}

FileType FileTypeOf(Handle handle) {
  switch (GetFileType(ToWindows(handle))) {
    case FILE_TYPE_UNKNOWN:
      return FileType::kUnknown;
    case FILE_TYPE_CHAR:
      return FileType::kCharacter;
    default:
      return FileType::kOther;
  }
}

ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
  DWORD read = 0;
  ErrorCode code =
      Outcome(ReadFile(ToWindows(handle), buffer, size, &read, nullptr));
  *count = code == kNoError ? read : 0;
  return code;
}

ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  // A synchronous write returns when all bytes are out.
  DWORD written = 0;
  return Outcome(WriteFile(ToWindows(handle), bytes, count, &written, nullptr));
}

void CloseHandle(Handle handle) {
  ::CloseHandle(ToWindows(handle));
}

ErrorCode OpenRegularFile(const char* path, Handle* file) {
  *file = kNoHandle;
  HANDLE opened = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return GetLastError();
  BY_HANDLE_FILE_INFORMATION information = {};
  if (GetFileType(opened) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(opened, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(opened);
    return kAccessDenied;
  }
  *file = reinterpret_cast<Handle>(opened);
  return kNoError;
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  MEMORY_BASIC_INFORMATION region = {};
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* place = reinterpret_cast<const void*>(address);
  if (VirtualQuery(place, &region, sizeof region) == 0 ||
      region.State != MEM_COMMIT) {
    return false;
  }
  *base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

ErrorCode ModuleFileName(std::uintptr_t base, char* path, std::uint32_t size,
                         std::uint32_t* length) {
  *length = 0;
  if (size == 0) return kInsufficientBuffer;
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* module = reinterpret_cast<HMODULE>(base);
  DWORD copied = GetModuleFileNameA(module, path, size);
  if (copied == 0) return GetLastError();
  // A cut path fills the buffer, and is not always terminated.
  bool cut = copied >= size;
  if (cut) copied = size - 1;
  path[copied] = '\0';
  *length = copied;
  return cut ? kInsufficientBuffer : kNoError;
}

char PathSeparator() {
  return '\\';
}

bool IsLeadByte(std::uint8_t byte) {
  return IsDBCSLeadByte(byte) != 0;
}

void ConvertToOemCodePage(char* text) {
  CharToOemA(text, text);
}

std::string_view SystemHelpOption() {
  return "/?";
}

void EndProcess(std::int32_t exit_code) {
  ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace classify::platform
