// The platform on Windows: the program's calls are the kernel's own.
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace classify::platform {
namespace {

HANDLE ToWindows(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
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

bool ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t* count) {
  DWORD read = 0;
  bool succeeded =
      ReadFile(ToWindows(handle), buffer, size, &read, nullptr) != 0;
  *count = succeeded ? read : 0;
  return succeeded;
}

bool WriteHandle(Handle handle, const char* bytes, std::uint32_t count) {
  // A synchronous write returns when all bytes are out.
  DWORD written = 0;
  return WriteFile(ToWindows(handle), bytes, count, &written, nullptr) != 0;
}

void CloseHandle(Handle handle) {
  ::CloseHandle(ToWindows(handle));
}

Handle OpenRegularFile(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kInvalidHandle;
  BY_HANDLE_FILE_INFORMATION information = {};
  if (GetFileType(file) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    return kInvalidHandle;
  }
  return reinterpret_cast<Handle>(file);
}

std::uint32_t LastError() {
  return GetLastError();
}

bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base) {
  MEMORY_BASIC_INFORMATION region = {};
  if (VirtualQuery(reinterpret_cast<const void*>(address), &region,
                   sizeof region) == 0 ||
      region.State != MEM_COMMIT) {
    return false;
  }
  *base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

std::uint32_t ModuleFileName(std::uintptr_t base, char* path,
                             std::uint32_t size) {
  if (size == 0) return 0;
  DWORD length =
      GetModuleFileNameA(reinterpret_cast<HMODULE>(base), path, size);
  // A cut path is not always terminated.
  if (length >= size) length = size - 1;
  path[length] = '\0';
  return length;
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

void EndProcess(std::int32_t exit_code) {
  ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace classify::platform
