// The one seam between the program and the operating system.
//
// Each call maps onto one kernel call of the program's home platform, in the
// program's own names and types. The POSIX and Win32 backends implement it;
// the tests link a fake in their place.
#pragma once

#include <cstdint>

namespace classify::platform {

// An open file of the operating system; on POSIX a descriptor.
using Handle = std::uintptr_t;

// What asking for a standard handle gives when there is none.
inline constexpr Handle kInvalidHandle = ~Handle{0};

enum class StandardStream { kInput, kOutput, kError };

// The file types the program tells apart. kCharacter is a console or other
// character device, kOther a disk file or a pipe.
enum class FileType { kUnknown, kCharacter, kOther };

Handle StandardHandle(StandardStream stream);
FileType FileTypeOf(Handle handle);

// Reads at most size bytes, waiting until at least one is there or the input
// has ended. On success *count is the number read, 0 at the end of input. On
// failure *count is 0 and LastError() tells why.
bool ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t* count);

// Writes all count bytes, or fails and LastError() tells why.
bool WriteHandle(Handle handle, const char* bytes, std::uint32_t count);

void CloseHandle(Handle handle);

// Opens an existing regular file for reading, without ever waiting. Anything
// else of that name (a directory, a pipe, a device) gives kInvalidHandle.
Handle OpenRegularFile(const char* path);

// The Windows error code of the last failed call.
std::uint32_t LastError();

// True when address lies in committed memory of a loaded module, whose base
// address is then stored in *base.
bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base);

// Copies the file path of the module loaded at base (0: the program itself)
// into path, cut to size - 1 bytes and zero-terminated. Returns its length,
// 0 on failure.
std::uint32_t ModuleFileName(std::uintptr_t base, char* path,
                             std::uint32_t size);

// The byte that separates the folders of a path.
char PathSeparator();

// True when byte starts a two-byte character in the ANSI code page.
bool IsLeadByte(std::uint8_t byte);

// Converts a zero-terminated text in place from the ANSI to the OEM code page.
void ConvertToOemCodePage(char* text);

[[noreturn]] void EndProcess(std::int32_t exit_code);

}  // namespace classify::platform

namespace classify {

// Provided by the program and called by the platform: the entry point, and the
// report of an integer division by zero at the faulting instruction.
[[noreturn]] void MainRoutine();
[[noreturn]] void ReportDivisionFault(std::uintptr_t address);

}  // namespace classify
