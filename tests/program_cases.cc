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
  return where.substr(where.rfind('/') + 1);
}

std::string MainRoutineLine(const std::string& source_dir,
                            const std::string& text, const std::string& after) {
  std::ifstream source(source_dir + "/src/app/main_routine.cc");
  std::string line;
  bool looking = after.empty();
  int found = -1;
  for (int number = 1; found < 0 && std::getline(source, line); ++number) {
    if (!looking) {
      looking = line.find(after) != std::string::npos;
    } else if (line.find(text) != std::string::npos) {
      found = number;
    }
  }
  return "main_routine.cc:" + std::to_string(found) + "\n";
}

}  // namespace classify::test
