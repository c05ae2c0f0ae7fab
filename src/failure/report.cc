#include <algorithm>
#include <cstring>

#include "console/output.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr std::uint32_t kReportSize = 1024;  // 1023 characters and a zero
constexpr std::uint32_t kPathSize = 261;

// Where the failure lies: the file name of its module and the offset from the
// module's base.
struct CodeLocation {
  std::string_view module_name;
  std::uintptr_t offset;
};

char module_path[kPathSize];

CodeLocation LocateCode(std::uintptr_t address) {
  std::uintptr_t base = 0;
  std::uint32_t length = 0;
  if (platform::ModuleBaseOf(address, &base)) {
    length = platform::ModuleFileName(base, module_path, kPathSize);
  }
  std::uintptr_t offset = address - base;
  if (length == 0) {
    // Not in a known module: name the program, with the offset counted from
    // where its code usually starts.
    length = platform::ModuleFileName(0, module_path, kPathSize);
    offset = address == 0 ? 0 : address - 0x1000;
  }
  return {FileNamePart({module_path, length}), offset};
}

struct ReportText {
  char bytes[kReportSize];
  std::uint32_t length;
};

ReportText report;

// Appends as much of part as fits; the text is cut at 1023 characters.
void Append(std::string_view part) {
  std::uint32_t room = kReportSize - 1 - report.length;
  auto count =
      static_cast<std::uint32_t>(std::min<std::size_t>(part.size(), room));
  std::copy_n(part.data(), count, report.bytes + report.length);
  report.length += count;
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

std::string_view FileNamePart(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(path[i]);
    if (platform::IsLeadByte(byte) && i + 1 < path.size()) {
      ++i;  // a separator byte that ends a two-byte character does not count
    } else if (path[i] == platform::PathSeparator()) {
      start = i + 1;
    }
  }
  return {path.data() + start, path.size() - start};
}

std::string_view FormatFailureReport(std::string_view class_name,
                                     std::string_view message,
                                     std::uintptr_t address) {
  CodeLocation location = LocateCode(address);
  bool needs_full_stop = !message.empty() && message.back() != '.';

  report.length = 0;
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
  report.bytes[report.length] = '\0';
  return {report.bytes, report.length};
}

void ReportFailure(std::string_view class_name, std::string_view message,
                   std::uintptr_t address) {
  // Standard output gets what the program wrote before standard error gets
  // the report. If that fails, the failure to write is what gets reported.
  FlushOutput();
  CheckIo();

  FormatFailureReport(class_name, message, address);
  platform::ConvertToOemCodePage(report.bytes);
  // Its length up to the zero byte, as the conversion left it.
  auto length = static_cast<std::uint32_t>(std::strlen(report.bytes));
  platform::WriteHandle(
      platform::StandardHandle(platform::StandardStream::kError), report.bytes,
      length);
  platform::WriteHandle(
      platform::StandardHandle(platform::StandardStream::kError), "\r\n", 2);
  ShutDown(1);
}

void ReportDivisionFault(std::uintptr_t address) {
  ReportFailure(kDivByZeroClass, DivisionMessage(), address);
}

}  // namespace classify
