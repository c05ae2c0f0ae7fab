// The one seam between the program and the operating system.
//
// Each call is one thing the program asks of the system, in the program's own
// names and types; a backend may need several system calls for it (opening
// a regular file on Windows takes three, the conversion to the OEM code page
// loads a library). A call that can fail returns the Windows code of its
// failure, kNoError on success. The backends implement it (Linux,
// with or without the C library, and Win32); the tests link a fake in their
// place.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error_codes.h"

namespace classify::platform {

// An open file of the operating system; on POSIX a descriptor.
using Handle = std::uintptr_t;

// What asking for a standard handle gives when there is none.
inline constexpr Handle kNoHandle = ~Handle{0};

enum class StandardStream { kInput, kOutput, kError };

// The file types the program tells apart: a character device (a terminal, a
// Windows console, a device such as /dev/null), and anything else, a disk
// file or a pipe.
enum class FileType { kUnknown, kCharacterDevice, kOther };

// A standard handle, or kNoHandle where the system says at once that there
// is none. Where it would take a call of its own to ask (on Linux, whether a
// descriptor is open), the handle is given as it is, and the first use of a
// standard handle that is not there fails instead: FileTypeOf gives
// kUnknown, and ReadHandle of standard input kIoInputNotAvailable.
Handle StandardHandle(StandardStream stream);
FileType FileTypeOf(Handle handle);

// Reads at most size bytes, waiting until at least one is there or the input
// has ended. *count is the number read, 0 at the end of input and on failure.
ErrorCode ReadHandle(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count);

// Writes all count bytes, or fails.
ErrorCode WriteHandle(Handle handle, const char* bytes, std::uint32_t count);

void CloseHandle(Handle handle);

// The code page of a text. The ANSI code page is the system's own for
// programs that are not Unicode; UTF-8 holds every letter. On Linux both are
// the terminal's, and nothing is converted.
enum class CodePage { kAnsi, kUtf8 };

// Opens an existing regular file for reading, without ever waiting, into
// *file, by a path in UTF-8. Anything else of that name (a directory, a pipe,
// a device) fails. The file may be open for writing elsewhere, as in an
// editor.
ErrorCode OpenRegularFile(const char* path, Handle* file);

// True when address lies in committed memory of a loaded module, whose base
// address is then stored in *base.
bool ModuleBaseOf(std::uintptr_t address, std::uintptr_t* base);

// Copies the file path of the module loaded at base (0: the program itself)
// into path in the code page asked for, zero-terminated, and its length into
// *length (0 on failure). A path that does not fit in size - 1 bytes is cut
// there and gives kInsufficientBuffer: its end, the file's name, is lost.
// Only the UTF-8 form names every folder as it is: in the ANSI code page a
// letter it lacks becomes another one.
ErrorCode ModuleFileName(std::uintptr_t base, CodePage code_page, char* path,
                         std::uint32_t size, std::uint32_t* length);

// The byte that separates the folders of a path.
char PathSeparator();

// True when byte starts a two-byte character in the ANSI code page.
bool IsLeadByte(std::uint8_t byte);

// Converts a zero-terminated text in place to the OEM code page, the one
// console programs write in.
void ConvertToOemCodePage(char* text, CodePage code_page);

// When handle is a console that takes wide text, as a Windows console does,
// writes text to it as such, so that every letter shows whatever the
// console's code page, and returns true (a text that cannot be written is
// lost). Otherwise writes nothing and returns false: a terminal on Linux
// takes bytes and is no such console.
bool WriteToWideConsole(Handle handle, std::string_view text,
                        CodePage code_page);

// The arguments the program was started with, after its own name: how many
// there are, and the first (empty when there is none).
struct Arguments {
  std::uint32_t count;
  std::string_view first;
};

// The system's own way to ask a program for help, besides "--help": "/?" on
// Windows.
std::string_view SystemHelpOption();

[[noreturn]] void EndProcess(std::int32_t exit_code);

// The address of the code a return address leads to: Thumb code marks its
// return addresses with bit 0, which is no part of the address.
constexpr std::uintptr_t CodeAddress(std::uintptr_t return_address) {
#ifdef __thumb__
  return return_address & ~std::uintptr_t{1};
#else
  return return_address;
#endif
}

// True where the processor's divide instruction traps on a zero divisor
// (x86), and the backend reports the fault (ReportDivisionFault). Elsewhere
// the division gives a number, and the program checks the divisor itself.
#if defined(__i386__) || defined(__x86_64__)
inline constexpr bool kDivisionTraps = true;
#else
inline constexpr bool kDivisionTraps = false;
#endif

}  // namespace classify::platform
