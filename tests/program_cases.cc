#include "program_cases.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace classify::test {

std::string ReportPattern(const std::string& class_name,
                          const std::string& message,
                          const std::string& module_name) {
  return "Exception " + class_name + " in module " + module_name +
         " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n";
}

std::uint64_t ReportOffset(const std::string& report) {
  std::smatch offset;
  if (!std::regex_search(report, offset, std::regex(" at ([0-9A-F]{8})\\."))) {
    return 0;
  }
  return std::stoull(offset[1], nullptr, 16);
}

std::string SourceAt(const std::string& addr2line, const std::string& exe,
                     std::uint64_t address) {
  std::ostringstream hex;
  hex << std::hex << address;
  std::string where =
      CommandOutput(addr2line + " -e '" + exe + "' " + hex.str());
  // Which of several blocks on the line, when it says, is no matter here.
  where =
      std::regex_replace(where, std::regex(R"( \(discriminator \d+\))"), "");
  return where.substr(where.rfind('/') + 1);
}

std::string MainRoutineLine(const std::string& source_dir,
                            const std::string& text, const std::string& after,
                            int nth) {
  std::ifstream source(source_dir + "/src/app/main_routine.cc");
  std::string line;
  int afters_to_pass = after.empty() ? 0 : nth;
  int found = -1;
  for (int number = 1; found < 0 && std::getline(source, line); ++number) {
    if (afters_to_pass > 0) {
      afters_to_pass -= line.find(after) != std::string::npos ? 1 : 0;
    } else if (line.find(text) != std::string::npos) {
      found = number;
    }
  }
  return "main_routine.cc:" + std::to_string(found) + "\n";
}

std::string Disassembly(const std::string& objdump, const std::string& exe,
                        const std::string& function) {
  std::string code =
      CommandOutput(objdump + " -d -C --no-show-raw-insn '" + exe + "'");
  std::size_t start = code.find("<" + function + ">:");
  if (start == std::string::npos) return "";
  return code.substr(start, code.find("\n\n", start) - start);
}

std::string MessagesFile(const Translation& written,
                         const std::string& line_end) {
  return "# translated" + line_end +
         "invalid-numeric-input=" + written.invalid_number + line_end +
         "division-by-zero=" + written.division + line_end;
}

std::vector<Row> TranslatedReports(const Translation& shown,
                                   const std::string& module_name) {
  return {
      {"x 2 3\n\n",
       ReportPattern("EInOutError", shown.invalid_number + "\\.", module_name)},
      {"1 2 0\n\n",
       ReportPattern("EDivByZero", shown.division + "\\.", module_name)},
  };
}

}  // namespace classify::test
