// Starts a program as a parent on Windows may: with standard handles of its
// choosing and with creation flags, as a scheduler, a service or a window
// program does. The Wine suite's table of inherited states runs it:
//
//   launcher.exe STATE PROGRAM [ARGUMENT...]
//
// The child gets the launcher's own standard handles, but for what STATE
// names: input-null, input-invalid (INVALID_HANDLE_VALUE), input-nul (the
// NUL device), output-null, output-invalid, output-nul, error-null, all-null,
// or detached (no handles at all and no console). The launcher waits for the
// child and ends with its exit code, or with 255 when it could not start it
// (saying why on its standard error). As its own child, with the one word
// input-handle, it tells by its exit code what it was handed as standard
// input: 0 for INVALID_HANDLE_VALUE, 1 for a null handle, 2 for another.
// Built like the program: kernel32 alone, no C runtime.
#include <windows.h>

#include <cstdint>

#include "platform/win32/entry_point.h"
#include "text/decimal.h"

namespace {

// Past one argument of a command line and the blanks after it.
const wchar_t* SkipArgument(const wchar_t* at) {
  bool quoted = false;
  for (; *at != L'\0' && (quoted || (*at != L' ' && *at != L'\t')); ++at) {
    if (*at == L'"') quoted = !quoted;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

// True when the argument at `at` is exactly `word`.
bool IsArgument(const wchar_t* at, const wchar_t* word) {
  for (; *word != L'\0'; ++at, ++word) {
    if (*at != *word) return false;
  }
  return *at == L'\0' || *at == L' ' || *at == L'\t';
}

// The NUL device, open for both directions and inheritable.
HANDLE NulDevice() {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     OPEN_EXISTING, 0, nullptr);
}

// Ends the launcher with 255 when it could not start the program, saying
// why on its own standard error: "launcher: CreateProcessW failed: N".
[[noreturn]] void NotStarted() {
  static const char kPrefix[] = "launcher: CreateProcessW failed: ";
  char line[sizeof kPrefix + sizeof(classify::DecimalText::bytes) + 2];
  DWORD length = 0;
  for (; kPrefix[length] != '\0'; ++length) line[length] = kPrefix[length];
  // Error codes are small: none reaches the sign bit.
  classify::DecimalText code =
      classify::FormatDecimal(static_cast<std::int32_t>(GetLastError()));
  for (std::uint32_t i = 0; i < code.length; ++i) {
    line[length++] = code.bytes[i];
  }
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, length, &written, nullptr);
  ExitProcess(255);
}

}  // namespace

extern "C" void LauncherEntry();

CLASSIFY_ENTRY_POINT LauncherEntry() {
  const wchar_t* state = SkipArgument(GetCommandLineW());
  if (IsArgument(state, L"input-handle")) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    ExitProcess(input == INVALID_HANDLE_VALUE ? 0 : input == nullptr ? 1 : 2);
  }
  const wchar_t* child = SkipArgument(state);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  DWORD flags = 0;
  if (IsArgument(state, L"input-null")) {
    startup.hStdInput = nullptr;
  } else if (IsArgument(state, L"input-invalid")) {
    startup.hStdInput = INVALID_HANDLE_VALUE;
  } else if (IsArgument(state, L"input-nul")) {
    startup.hStdInput = NulDevice();
  } else if (IsArgument(state, L"output-null")) {
    startup.hStdOutput = nullptr;
  } else if (IsArgument(state, L"output-invalid")) {
    startup.hStdOutput = INVALID_HANDLE_VALUE;
  } else if (IsArgument(state, L"output-nul")) {
    startup.hStdOutput = NulDevice();
  } else if (IsArgument(state, L"error-null")) {
    startup.hStdError = nullptr;
  } else if (IsArgument(state, L"all-null") || IsArgument(state, L"detached")) {
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
    if (IsArgument(state, L"detached")) flags = DETACHED_PROCESS;
  } else {
    ExitProcess(255);
  }
  // CreateProcessW may write to the command line it is given. Not on the
  // stack: a frame that large would need the compiler's stack probe.
  static wchar_t line[4096];
  int length = 0;
  while (child[length] != L'\0' && length < 4095) {
    line[length] = child[length];
    ++length;
  }
  line[length] = L'\0';
  // The child starts in the system drive's root, as a service starts in a
  // folder of the system's: one every Windows has, and one Wine's ARM
  // loader in QEMU can name (the test's own folder it cannot).
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, line, nullptr, nullptr, TRUE, flags, nullptr,
                     L"C:\\", &startup, &process) == 0) {
    NotStarted();
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 255;
  GetExitCodeProcess(process.hProcess, &exit_code);
  ExitProcess(exit_code);
}
