// The platform on Windows: the program's calls are the kernel's own.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32/long_path.h"

namespace classify::platform {
namespace {

// Room for the longest path Windows gives, in UTF-16, with its zero.
constexpr DWORD kWideSize = 32768;

// The backend's one object: wide text on its way to or from the system.
wchar_t g_wide[kWideSize];

UINT WindowsCodePage(CodePage code_page) {
  return code_page == CodePage::kUtf8 ? CP_UTF8 : CP_ACP;
}

// The wide form of a UTF-8 path, in g_wide, in the form that opens it
// whatever its length.
const wchar_t* WidePath(const char* path) {
  wchar_t* wide = g_wide + kLongPathPrefixRoom;
  int count =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide,
                          static_cast<int>(kWideSize - kLongPathPrefixRoom));
  if (count == 0) return nullptr;
  return LongPathForm(wide, static_cast<std::size_t>(count - 1));
}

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
      return FileType::kCharacterDevice;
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
  const wchar_t* wide = WidePath(path);
  if (wide == nullptr) return GetLastError();
  // Shared every way, as an editor that holds the file open expects.
  constexpr DWORD kShareAll =
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = CreateFileW(wide, GENERIC_READ, kShareAll, nullptr,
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

namespace {

// The UTF-8 form, made from the wide one. A path whose UTF-8 form does not
// fit gives no bytes at all.
ErrorCode Utf8ModuleFileName(HMODULE module, char* path, std::uint32_t size,
                             std::uint32_t* length) {
  DWORD wide = GetModuleFileNameW(module, g_wide, kWideSize);
  if (wide == 0) return GetLastError();
  if (wide >= kWideSize) return kInsufficientBuffer;
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, g_wide, static_cast<int>(wide), path,
                          static_cast<int>(size - 1), nullptr, nullptr);
  if (bytes == 0) return GetLastError();
  path[bytes] = '\0';
  *length = static_cast<std::uint32_t>(bytes);
  return kNoError;
}

}  // namespace

ErrorCode ModuleFileName(std::uintptr_t base, CodePage code_page, char* path,
                         std::uint32_t size, std::uint32_t* length) {
  *length = 0;
  if (size == 0) return kInsufficientBuffer;
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* module = reinterpret_cast<HMODULE>(base);
  if (code_page == CodePage::kUtf8) {
    return Utf8ModuleFileName(module, path, size, length);
  }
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

namespace {

// CharToOemA is user32's, and only a report to a file or a pipe needs it.
// user32 brings the window system's libraries with it, which a process pays
// for at its start and again at its end, so the program does not import it:
// it is loaded here, by its full path in the system's folder, never from the
// program's folder or the current one. Null when it cannot be had.
using CharToOemFunction = BOOL WINAPI(LPCSTR, LPSTR);

CharToOemFunction* CharToOemOfUser32() {
  constexpr wchar_t kUser32[] = L"\\user32.dll";
  constexpr UINT kRoom = kWideSize - sizeof kUser32 / sizeof(wchar_t);
  UINT folder = GetSystemDirectoryW(g_wide, kRoom);
  if (folder == 0 || folder >= kRoom) return nullptr;
  std::copy(std::begin(kUser32), std::end(kUser32), g_wide + folder);
  HMODULE user32 = LoadLibraryW(g_wide);
  if (user32 == nullptr) return nullptr;
  // A function of any type comes back as FARPROC; through void (*)() the
  // compiler takes the cast to its real type as meant.
  return reinterpret_cast<CharToOemFunction*>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "CharToOemA")));
}

}  // namespace

void ConvertToOemCodePage(char* text, CodePage code_page) {
  if (code_page == CodePage::kAnsi) {
    // Without user32 the text goes out as it is: a report is never lost to
    // its conversion.
    CharToOemFunction* char_to_oem = CharToOemOfUser32();
    if (char_to_oem != nullptr) char_to_oem(text, text);
    return;
  }
  // Through wide text. No letter takes more bytes in the OEM code page than
  // in UTF-8, so the text fits where it stands.
  int wide = MultiByteToWideChar(CP_UTF8, 0, text, -1, g_wide,
                                 static_cast<int>(kWideSize));
  if (wide == 0) return;
  WideCharToMultiByte(CP_OEMCP, 0, g_wide, wide, text,
                      static_cast<int>(std::strlen(text) + 1), nullptr,
                      nullptr);
}

bool WriteToWideConsole(Handle handle, std::string_view text,
                        CodePage code_page) {
  DWORD mode = 0;
  if (GetConsoleMode(ToWindows(handle), &mode) == 0) return false;
  int wide = MultiByteToWideChar(WindowsCodePage(code_page), 0, text.data(),
                                 static_cast<int>(text.size()), g_wide,
                                 static_cast<int>(kWideSize));
  DWORD written = 0;
  if (wide != 0) {
    WriteConsoleW(ToWindows(handle), g_wide, static_cast<DWORD>(wide), &written,
                  nullptr);
  }
  return true;
}

std::string_view SystemHelpOption() {
  return "/?";
}

void EndProcess(std::int32_t exit_code) {
  ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace classify::platform
