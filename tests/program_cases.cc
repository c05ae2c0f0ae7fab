/*
 * Builds the patterns that failure reports are matched against and the messages files that
 * translate them; ExpectReport and TranslatedReports both rest on ReportPattern.
 */
#include "program_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace classify::test {

std::string ReportPattern(const std::string& class_name,
                          const std::string& message,
                          const std::string& module_name) {
  // The arguments go in unescaped, so a caller writes a literal full stop in a message as \\.
  // itself.
  return "Exception " + class_name + " in module " + module_name +
         " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n";
}

void ExpectReport(const ChildResult& result, const std::string& class_name,
                  const std::string& message, const std::string& module_name,
                  const std::string& context) {
  EXPECT_EQ(result.exit_code, 1) << context;
  // The whole of standard error must match, so stray text before or after the report fails too.
  EXPECT_TRUE(std::regex_match(
      result.err, std::regex(ReportPattern(class_name, message, module_name))))
      << context << ": " << result.err;
}

std::uint64_t ReportOffset(const std::string& report) {
  std::smatch offset;
  if (!std::regex_search(report, offset, std::regex(" at ([0-9A-F]{8})\\."))) {
    // An offset of 00000000 gives 0 as well.
    return 0;
  }
  // Read as base 16: "0000041A" gives 1050.
  return std::stoull(offset[1], nullptr, 16);
}

std::string MessagesFile(const Translation& written,
                         const std::string& line_end) {
  return "# translated" + line_end +
         "invalid-numeric-input=" + written.invalid_number + line_end +
         "division-by-zero=" + written.division + line_end;
}

std::vector<Row> TranslatedReports(const Translation& shown,
                                   const std::string& module_name) {
  // The translation's texts have no full stop; the pattern expects one after them.
  return {
      {"x 2 3\n\n",
       ReportPattern("EInOutError", shown.invalid_number + "\\.", module_name)},
      {"1 2 0\n\n",
       ReportPattern("EDivByZero", shown.division + "\\.", module_name)},
  };
}

}  // namespace classify::test
