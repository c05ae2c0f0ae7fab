#include "program_cases.h"

#include <fstream>

namespace classify::test {

std::string ReportPattern(const std::string& class_name,
                          const std::string& message,
                          const std::string& module_name) {
  return "Exception " + class_name + " in module " + module_name +
         " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n";
}

int SourceLine(const std::string& source_dir, const std::string& text,
               const std::string& after) {
  std::ifstream source(source_dir + "/src/app/main_routine.cc");
  std::string line;
  bool looking = after.empty();
  for (int number = 1; std::getline(source, line); ++number) {
    if (!looking) {
      looking = line.find(after) != std::string::npos;
      continue;
    }
    if (line.find(text) != std::string::npos) return number;
  }
  return -1;
}

}  // namespace classify::test
