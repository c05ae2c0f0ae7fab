// The Windows executables watched as they run: where their reports' offsets
// lead in the source, and the libraries Wine's trace shows a run loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "binary_tools.h"
#include "child_process.h"
#include "program_cases.h"
#include "wine_runner.h"

namespace classify::test {
namespace {

// The disassembly of one function of an executable.
std::string Disassembly(const Target& target, const std::string& function) {
  return test::Disassembly(target.tools + "objdump", target.exe, function);
}

// The address of the first instruction whose text holds `text`, and of the
// instruction after it.
std::pair<std::uint64_t, std::uint64_t> Instruction(const std::string& code,
                                                    const std::string& text) {
  std::istringstream lines(code);
  std::uint64_t found = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch address;
    if (!std::regex_search(line, address, std::regex(R"(^\s*([0-9a-f]+):)"))) {
      continue;
    }
    std::uint64_t here = std::stoull(address[1], nullptr, 16);
    if (found != 0) return {found, here};
    if (line.find(text) != std::string::npos) found = here;
  }
  return {found, 0};
}

// The offsets in the reports point at the dividing instruction (where the
// processor does not trap, just after the call of the program's own check)
// and just after the check that follows the first line skip: every
// executable, from its code and from its reports.
TEST(WindowsTest, ReportOffsetsMapBackToTheSource) {
  const std::string division_line =
      MainRoutineLine(kSourceDir, "dividend / divisor");
  const std::string divisor_check_line =
      MainRoutineLine(kSourceDir, "DivisionByZero(), AddressAfterThisCall()");
  const std::string check_line =
      MainRoutineLine(kSourceDir, "CheckIo(process);", "SkipLine(streams);");
  for (const Target& target : kTargets) {
    std::string quotient =
        Disassembly(target,
                    "classify::(anonymous "
                    "namespace)::Quotient(classify::Process&, int, int)");
    std::uint64_t division = 0;
    if (target.traps_on_division) {
      division = Instruction(quotient, "idiv").first;
      ASSERT_NE(division, 0U) << target.exe << quotient;
      EXPECT_EQ(quotient.find("ReportFailure"), std::string::npos)
          << target.exe << quotient;
      EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, division),
                division_line)
          << target.exe;
    } else {
      // 64-bit ARM divides by zero to 0: the program checks the divisor
      // before the sdiv, and reports just after the call in its check.
      EXPECT_NE(Instruction(quotient, "sdiv").first, 0U) << quotient;
      division = Instruction(quotient, "AddressAfterThisCall").second;
      ASSERT_NE(division, 0U) << target.exe << quotient;
      EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, division - 1),
                divisor_check_line)
          << target.exe;
    }

    std::string main =
        Disassembly(target, "classify::MainRoutine(classify::Process&)");
    std::uint64_t after_check =
        Instruction(main, "<classify::CheckIo(classify::Process&)>").second;
    ASSERT_NE(after_check, 0U) << target.exe << main;
    EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, after_check - 1),
              check_line)
        << target.exe;

    EXPECT_EQ(ReportOffset(RunExe(target, "1 2 0\n\n").err) + target.image_base,
              division);
    EXPECT_EQ(ReportOffset(RunExe(target, "x 2 3\n\n").err) + target.image_base,
              after_check);
  }
}

// The libraries a run loads, as Wine's loader traces them on standard error,
// by their file names in lower case.
std::set<std::string> LoadedLibraries(const std::string& trace) {
  std::set<std::string> libraries;
  const std::regex loaded(R"(Loaded L"[^"]*\\\\([^"\\]+)\")");
  for (std::sregex_iterator it(trace.begin(), trace.end(), loaded), end;
       it != end; ++it) {
    std::string name = (*it)[1];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    libraries.insert(name);
  }
  return libraries;
}

TEST(WindowsTest, ANormalRunLoadsNoWindowSystemLibrary) {
  // user32 brings the window system's libraries, which a process pays for at
  // its start and its end. Only a report to a file or a pipe loads it, for
  // its code page conversion; the report run shows that the trace sees it.
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    bool loads_user32;
  };
  const Case cases[] = {
      {{}, "3 5 2\r\n\r\n", false},
      {{"--help"}, "", false},
      {{"--version"}, "", false},
      {{}, "1 2 0\n", true},
  };
  for (const Target& target : kTargets) {
    for (const Case& c : cases) {
      ChildOptions options;
      options.input = c.input;
      options.arguments = {target.exe};
      options.arguments.insert(options.arguments.end(), c.arguments.begin(),
                               c.arguments.end());
      options.environment = {"WINEDEBUG=+loaddll"};
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      std::set<std::string> loaded = LoadedLibraries(result.err);
      std::string context = target.exe + " " + c.input;
      for (const std::string& argument : c.arguments) context += argument;
      EXPECT_EQ(result.exit_code, c.loads_user32 ? 1 : 0) << context;
      ASSERT_EQ(loaded.count("classify.exe"), 1U) << context << result.err;
      EXPECT_EQ(loaded.count("kernel32.dll"), 1U) << context;
      EXPECT_EQ(loaded.count("user32.dll"), c.loads_user32 ? 1U : 0U)
          << context << result.err;
      if (!c.loads_user32) {
        EXPECT_EQ(loaded.count("gdi32.dll"), 0U) << context;
      }
    }
  }
}

TEST(WindowsTest, AReportGoesOutUnconvertedWhenUser32CannotBeLoaded) {
  // The conversion is user32's; without it the report keeps its ANSI bytes
  // (the u with diaeresis stays 0xFC), and the exit code is still 1.
  for (const Target& target : kTargets) {
    TempDir dir;
    std::string exe = CopyOfExe(target, dir.path());
    static_cast<void>(dir.Write("classify.messages",
                                "division-by-zero=Ung\xFCltige Zahl\r\n"));
    std::vector<std::string> environment = Locale("de_DE.UTF-8");
    EXPECT_EQ(DivisionMessageOf(target, exe, environment), "Ung\x81ltige Zahl.")
        << target.exe;
    environment.emplace_back("WINEDLLOVERRIDES=user32=");
    EXPECT_EQ(DivisionMessageOf(target, exe, environment), "Ung\xFCltige Zahl.")
        << target.exe;
  }
}

}  // namespace
}  // namespace classify::test
