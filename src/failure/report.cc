#include <algorithm>
#include <cstring>

#include "console/output.h"
#include "failure/failure.h"
#include "failure/module_path.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr std::uint32_t kReportSize = 1024;  // 1023 characters and a zero

// Where the failure lies: the file name of its module and the offset from the
// module's base.
struct CodeLocation {
  std::string_view module_name;
  std::uintptr_t offset;
};

// Kept out of the stack: the failure path needs no more of it than a normal
// run does.
char g_module_path[kPathSize];

CodeLocation LocateCode(std::uintptr_t address) {
  std::uintptr_t base = 0;
  bool in_module = platform::ModuleBaseOf(address, &base);
  // A cut path still ends in a name, which is better than none.
  std::uint32_t length = 0;
  if (in_module) {
    platform::ModuleFileName(base, g_module_path, kPathSize, &length);
  }
  if (length == 0) {
    platform::ModuleFileName(0, g_module_path, kPathSize, &length);
  }
  // In no known module: counted from where the program's code usually starts.
  std::uintptr_t offset = address - base;
  if (!in_module) offset = address == 0 ? 0 : address - 0x1000;
  return {FileNamePart({g_module_path, length}), offset};
}

struct ReportText {
  char bytes[kReportSize];
  std::uint32_t length;
};

ReportText g_report;

// Appends as much of part as fits; the text is cut at 1023 characters.
void Append(std::string_view part) {
  std::uint32_t room = kReportSize - 1 - g_report.length;
  auto count =
      static_cast<std::uint32_t>(std::min<std::size_t>(part.size(), room));
  std::copy_n(part.data(), count, g_report.bytes + g_report.length);
  g_report.length += count;
}

// Eight upper-case hexadecimal digits with leading zeros. Offsets within the
// program's own module always fit in them.
void AppendOffset(std::uintptr_t offset) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  char digits[8];
  auto value = static_cast<std::uint32_t>(offset);
  for (int i = 7; i >= 0; --i) {
    digits[i] = kHexDigits[value & 0xF];
    value >>= 4;
  }
  Append({digits, sizeof digits});
}

}  // namespace

std::string_view FormatFailureReport(std::string_view class_name,
                                     std::string_view message,
                                     std::uintptr_t address) {
  CodeLocation location = LocateCode(address);
  bool needs_full_stop = !message.empty() && message.back() != '.';

  g_report.length = 0;
  Append("Exception ");
  Append(class_name);
  Append(" in module ");
  Append(location.module_name);
  Append(" at ");
  AppendOffset(location.offset);
  Append(".\r\n");
  Append(message);
  Append(needs_full_stop ? "." : "");
  Append("\r\n");
  g_report.bytes[g_report.length] = '\0';
  return {g_report.bytes, g_report.length};
}

void ReportFailure(Process& process, std::string_view class_name,
                   std::string_view message, std::uintptr_t address) {
  // Standard output gets what the program wrote before standard error gets
  // the report. If that fails, the failure to write is what gets reported.
  ErrorCode flushed = FlushOutput(process.console);
  if (flushed != kNoError) {
    class_name = kInOutErrorClass;
    message = IoMessage(process.messages, flushed);
    address = AddressAfterThisCall();
  }
  FormatFailureReport(class_name, message, address);
  platform::ConvertToOemCodePage(g_report.bytes);
  // Its length up to the zero byte, as the conversion left it. Nothing is
  // left to tell of a report that cannot be written.
  auto length = static_cast<std::uint32_t>(std::strlen(g_report.bytes));
  platform::WriteHandle(
      platform::StandardHandle(platform::StandardStream::kError),
      g_report.bytes, length);
  platform::WriteHandle(
      platform::StandardHandle(platform::StandardStream::kError), "\r\n", 2);
  platform::EndProcess(1);
}

}  // namespace classify
