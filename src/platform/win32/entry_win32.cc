// The process's entry on Windows. The program has its own entry point and no
// C runtime: it imports kernel32 and user32 only.
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/command_line.h"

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

}  // namespace
}  // namespace classify::platform

// The process starts here, with no runtime before it. The stack may be less
// aligned than the compiler assumes, so it is realigned.
extern "C" void ProgramEntry();

extern "C" __attribute__((force_align_arg_pointer)) void ProgramEntry() {
  AddVectoredExceptionHandler(1, classify::platform::OnException);
  classify::StartProgram(classify::platform::ArgumentsOf(GetCommandLineA()));
}
