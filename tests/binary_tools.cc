#include "binary_tools.h"

#include <algorithm>
#include <cstdint>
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

std::string SourceLine(const std::string& source_dir, const std::string& file,
                       const std::string& text, const std::string& after,
                       int nth) {
  std::ifstream source(source_dir + "/src/" + file);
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
  return file.substr(file.rfind('/') + 1) + ":" + std::to_string(found) + "\n";
}

std::string MainRoutineLine(const std::string& source_dir,
                            const std::string& text, const std::string& after,
                            int nth) {
  return SourceLine(source_dir, "app/main_routine.cc", text, after, nth);
}

std::string Disassembly(const std::string& objdump, const std::string& exe,
                        const std::string& function) {
  std::string code =
      CommandOutput(objdump + " -d -C --no-show-raw-insn '" + exe + "'");
  std::size_t start = code.find("<" + function + ">:");
  if (start == std::string::npos) return "";
  return code.substr(start, code.find("\n\n", start) - start);
}

std::uint64_t ImageBase(const std::string& path) {
  std::istringstream headers(CommandOutput("readelf -hlW '" + path + "'"));
  bool fixed = false;
  std::uint64_t lowest = UINT64_MAX;
  std::smatch load;
  for (std::string line; std::getline(headers, line);) {
    if (std::regex_search(line, std::regex(R"(^\s*Type:\s+EXEC\b)"))) {
      fixed = true;
    }
    if (std::regex_search(line, load,
                          std::regex(R"(^\s*LOAD\s+\S+\s+0x([0-9a-f]+))"))) {
      lowest =
          std::min<std::uint64_t>(lowest, std::stoull(load[1], nullptr, 16));
    }
  }
  return fixed ? lowest : 0;
}

// The bytes a line of a disassembly takes from the stack for a frame, if it
// makes one: x86 subtracts from esp or rsp (in hexadecimal as GNU objdump
// and LLVM's from 19 on write it, in decimal as earlier LLVM ones do); 64-bit
// ARM subtracts from sp (in pages when it says "lsl #12") or stores a pair
// below it; 32-bit ARM subtracts from sp; RISC-V adds a negative number to
// sp, as MIPS does; IBM Z moves r15 down; POWER stores r1 below itself. Each
// form takes its number as the tool writes it, hexadecimal after "0x".
std::uint64_t FrameSize(const std::string& line) {
  static const std::regex kForms[] = {
      std::regex(R"(sub\s+\$(0x[0-9a-f]+),%[er]sp)"),
      std::regex(R"(sub[lq]\s+\$(0x[0-9a-f]+|\d+), %[er]sp)"),  // LLVM's
      std::regex(R"(sub\s+sp, sp, #(0x[0-9a-f]+)(, lsl #12)?)"),
      std::regex(R"(stp\s+\w+, \w+, \[sp, #-(\d+)\]!)"),
      std::regex(R"(sub(?:\.w|w)?\s+sp, (?:sp, )?#(\d+))"),
      std::regex(R"((?:addi?|d?addiu)\s+sp,sp,-(\d+))"),
      std::regex(R"((?:lay|aghi)\s+%r15,-(\d+)(?:\(%r15\))?)"),
      std::regex(R"(stdu\s+r1,-(\d+)\(r1\))"),
      std::regex(R"(addi\.d\s+\$sp, \$sp, -(\d+))"),
  };
  std::smatch match;
  for (const std::regex& form : kForms) {
    if (!std::regex_search(line, match, form)) continue;
    std::uint64_t size = std::stoull(match[1].str(), nullptr, 0);
    if (match.size() > 2 && match[2].matched) size <<= 12;
    return size;
  }
  return 0;
}

PeImage::PeImage(const std::string& path) : bytes_(ReadFile(path)) {}

void PeImage::Save(const std::string& path) const {
  std::ofstream(path, std::ios::binary) << bytes_;
}

// The value of a key in an executable's version resource: the key, its
// terminating zero and padding in UTF-16, then the value.
std::string VersionValue(const std::string& exe, const std::string& key) {
  auto utf16 = [](const std::string& text) {
    std::string wide;
    for (char byte : text) wide += std::string{byte, '\0'};
    return wide;
  };
  std::string bytes = ReadFile(exe);
  std::size_t at = bytes.find(utf16(key) + std::string(2, '\0'));
  if (at == std::string::npos) return "";
  at += 2 * key.size() + 2;
  while (at + 1 < bytes.size() && bytes[at] == '\0' && bytes[at + 1] == '\0') {
    at += 2;
  }
  std::string value;
  for (; at + 1 < bytes.size() && (bytes[at] != '\0' || bytes[at + 1] != '\0');
       at += 2) {
    value += bytes[at];
  }
  return value;
}

}  // namespace classify::test
