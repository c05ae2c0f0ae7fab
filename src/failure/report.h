// The two-line failure report, composed in buffers of a fixed size.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/module_path.h"
#include "platform/platform.h"

namespace classify {

// 1023 characters and a zero.
inline constexpr std::uint32_t kReportSize = 1024;

struct FailureReport {
  char module_path[kPathSize];  // of the module where the failure lies
  char text[kReportSize];       // zero-terminated
  std::uint32_t length;
};

// Composes the report of a failure detected at the code address into
// report.text, in the code page of the message: the module's name is taken
// in it too. A longer text is cut at 1023 characters.
void FormatFailureReport(FailureReport& report, std::string_view class_name,
                         std::string_view message, std::uintptr_t address,
                         platform::CodePage code_page);

}  // namespace classify
