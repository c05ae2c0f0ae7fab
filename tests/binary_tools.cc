#include "binary_tools.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "child_process.h"

namespace classify::test {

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

}  // namespace classify::test
