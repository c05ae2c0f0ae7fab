// The process's entry on Windows. The program has its own entry point and no
// C runtime: it imports kernel32 only.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/program.h"
#include "platform/win32/command_line.h"
#include "platform/win32/entry_point.h"

namespace classify::platform {
namespace {

LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
    ReportDivisionFault(
        reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// The handler's address as the image stores it, read when it is registered.
// The 64-bit code reaches everything else relative to the instruction
// pointer, and an image with nothing to relocate gets no relocation
// directory, without which Windows loads it at its preferred address only:
// this address is its relocation.
using ExceptionHandler = LONG WINAPI(EXCEPTION_POINTERS*);
ExceptionHandler* const volatile kExceptionHandler = OnException;

}  // namespace
}  // namespace classify::platform

// The process starts here.
extern "C" void ProgramEntry();

CLASSIFY_ENTRY_POINT ProgramEntry() {
  AddVectoredExceptionHandler(1, classify::platform::kExceptionHandler);
  // Wide, so that no letter of it is lost to a code page; measured by the
  // program's own wcslen, as there is no C runtime. The first argument's
  // letters live here: the program never returns.
  char first[classify::platform::kFirstArgumentSize];
  classify::StartProgram(classify::platform::ArgumentsOf(
      std::wstring_view(GetCommandLineW()), first));
}
