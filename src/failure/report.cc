#include <algorithm>
#include <cstring>

#include "console/output.h"
#include "failure/failure.h"
#include "failure/process.h"
#include "failure/report.h"
#include "platform/platform.h"

namespace classify {
namespace {

// Where the failure lies: the file name of its module and the offset from the
// module's base.
struct CodeLocation {
  std::string_view module_name;
  std::uintptr_t offset;
};

CodeLocation LocateCode(std::uintptr_t address, platform::CodePage code_page,
                        char (&path)[kPathSize]) {
  std::uintptr_t base = 0;
  bool in_module = platform::ModuleBaseOf(address, &base);
  // A cut path still ends in a name, which is better than none.
  std::uint32_t length = 0;
  if (in_module) {
    platform::ModuleFileName(base, code_page, path, kPathSize, &length);
  }
  if (length == 0) {
    platform::ModuleFileName(0, code_page, path, kPathSize, &length);
  }
  // In no known module: counted from where the program's code usually starts.
  std::uintptr_t offset = address - base;
  if (!in_module) offset = address == 0 ? 0 : address - 0x1000;
  return {FileNamePart({path, length}, code_page), offset};
}

// Appends as much of part as fits; the text is cut at 1023 characters.
void Append(FailureReport& report, std::string_view part) {
  std::uint32_t room = kReportSize - 1 - report.length;
  auto count =
      static_cast<std::uint32_t>(std::min<std::size_t>(part.size(), room));
  std::copy_n(part.data(), count, report.text + report.length);
  report.length += count;
}

// Eight upper-case hexadecimal digits with leading zeros. Offsets within the
// program's own module always fit in them.
void AppendOffset(FailureReport& report, std::uintptr_t offset) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  char digits[8];
  auto value = static_cast<std::uint32_t>(offset);
  for (int i = 7; i >= 0; --i) {
    digits[i] = kHexDigits[value & 0xF];
    value >>= 4;
  }
  Append(report, {digits, sizeof digits});
}

}  // namespace

void FormatFailureReport(FailureReport& report, std::string_view class_name,
                         std::string_view message, std::uintptr_t address,
                         platform::CodePage code_page) {
  CodeLocation location = LocateCode(address, code_page, report.module_path);
  bool needs_full_stop = !message.empty() && message.back() != '.';

  report.length = 0;
  Append(report, "Exception ");
  Append(report, class_name);
  Append(report, " in module ");
  Append(report, location.module_name);
  Append(report, " at ");
  AppendOffset(report, location.offset);
  Append(report, ".\r\n");
  Append(report, message);
  Append(report, needs_full_stop ? "." : "");
  Append(report, "\r\n");
  report.text[report.length] = '\0';
}

void ReportFailure(Process& process, Failure failure, std::uintptr_t address) {
  // Standard output gets what the program wrote before standard error gets
  // the report. If that fails, the failure to write is what gets reported.
  ErrorCode flushed = FlushOutput(process.streams);
  if (flushed != kNoError) {
    failure = IoFailure(flushed);
    address = AddressAfterThisCall();
  }
  bool division = failure.failure_class == FailureClass::kDivByZero;
  std::string_view class_name = division ? "EDivByZero" : "EInOutError";
  std::string_view message = division
                                 ? DivisionMessage(process.messages)
                                 : IoMessage(process.messages, failure.code);
  platform::CodePage code_page = MessageCodePage(process.messages);
  FailureReport& report = process.report;
  FormatFailureReport(report, class_name, message, address, code_page);
  // Standard error has no stream that keeps its handle, so each write asks
  // for it. Nothing is left to tell of a report that cannot be written.
  platform::Handle error =
      platform::StandardHandle(platform::StandardStream::kError);
  if (!platform::WriteToWideConsole(error, {report.text, report.length},
                                    code_page)) {
    // In the code page of console programs' bytes; its length up to the zero
    // byte, as the conversion left it.
    platform::ConvertToOemCodePage(report.text, code_page);
    auto length = static_cast<std::uint32_t>(std::strlen(report.text));
    platform::WriteHandle(error, report.text, length);
  }
  platform::WriteHandle(
      platform::StandardHandle(platform::StandardStream::kError), "\r\n", 2);
  platform::EndProcess(1);
}

}  // namespace classify
