// The Windows executables, run for real under Wine with the same cases as the
// Linux build and inspected as built: the 64-bit one under Wine's 64-bit
// loader, the 32-bit one under Wine's 32-bit loader in QEMU's user-mode
// emulation (scripts/wine32.sh sets it up).
//
// Wine is not Windows. Where it differs (a closed descriptor becomes a handle
// that fails, a pipe without reader gives 233), the program's own part is
// asserted: exit code 1 and an EInOutError report of the code it was given.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_cases.h"

namespace classify::test {
namespace {

const std::string kWin64 = CLASSIFY_WIN64_EXE;
const std::string kWin32 = CLASSIFY_WIN32_EXE;
const std::string kWine = CLASSIFY_WINE;
const std::string kWine32 = CLASSIFY_WINE32;  // the runner wine32.sh made
const std::string kWineServer = CLASSIFY_WINESERVER;
const std::string kSourceDir = CLASSIFY_SOURCE_DIR;

struct Target {
  std::string exe;
  std::string tools;  // prefix of the cross binutils
  std::uint64_t image_base;
  std::string wine;  // what runs it
};

const Target kTargets[] = {
    {kWin64, "x86_64-w64-mingw32-", 0x140000000, kWine},
    {kWin32, "i686-w64-mingw32-", 0x400000, kWine32},
};

// The 32-bit runner's own prefix, beside it.
std::string Wine32Prefix() {
  return std::filesystem::path(kWine32).parent_path() / "prefix";
}

// One Wine prefix and one wineserver for the whole batch: a cold start takes
// seconds, a warm one a fraction of that.
class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    prefix_ = std::make_unique<TempDir>();
    setenv("WINEPREFIX", prefix_->path().c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // The code pages follow the locale: ANSI 1252 and OEM 437 under this one.
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_TRUE(std::filesystem::exists(kWine32))
        << kWine32 << " is missing: run bash scripts/wine32.sh "
        << std::filesystem::path(kWine32).parent_path();
    // Wine's own processes outlive a run: they must not hold our pipes.
    const std::string quiet = " </dev/null >/dev/null 2>&1";
    for (std::string server : Servers()) {
      server += " -p";
      server += quiet;
      ASSERT_EQ(std::system(server.c_str()), 0) << server;
    }
    // The first start sets up the 64-bit prefix, and warms up both. Empty
    // input ends in a report.
    for (const Target& target : kTargets) {
      int first =
          std::system((target.wine + " '" + target.exe + "'" + quiet).c_str());
      ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 1)
          << target.exe << " " << first;
    }
  }
  void TearDown() override {
    for (const std::string& server : Servers()) {
      static_cast<void>(
          std::system((server + " -k </dev/null >/dev/null 2>&1").c_str()));
    }
    prefix_.reset();
  }

 private:
  // The wineserver commands of the two prefixes: the batch's own (in the
  // environment) and the 32-bit runner's.
  static std::vector<std::string> Servers() {
    std::string wine32 = "WINEPREFIX='";
    wine32 += Wine32Prefix();
    wine32 += "' ";
    wine32 += kWineServer;
    return {kWineServer, wine32};
  }

  std::unique_ptr<TempDir> prefix_;
};

// Runs the target's executable, or a copy of it at exe.
ChildResult RunUnderWine(const Target& target, const std::string& input,
                         Stream in = Stream::kPipe, Stream out = Stream::kPipe,
                         const std::string& exe = "") {
  ChildOptions options;
  options.input = input;
  options.in = in;
  options.out = out;
  options.arguments = {exe.empty() ? target.exe : exe};
  options.timeout_seconds = 60;
  return RunChild(target.wine, options);
}

bool IsReport(const ChildResult& result, const std::string& class_name,
              const std::string& message) {
  return result.exit_code == 1 &&
         std::regex_match(
             result.err,
             std::regex(ReportPattern(class_name, message, "classify\\.exe")));
}

TEST(WindowsTest, WritesTheQuotientAndItsWordThroughPipesAndFiles) {
  for (const Target& target : kTargets) {
    for (Stream in : {Stream::kPipe, Stream::kFile}) {
      for (Stream out : {Stream::kPipe, Stream::kFile}) {
        for (const Row& row : kRows) {
          ChildResult result = RunUnderWine(target, row.input, in, out);
          EXPECT_EQ(result.exit_code, 0) << target.exe << row.input;
          EXPECT_EQ(result.out, row.output) << target.exe << row.input;
          EXPECT_EQ(result.err, "") << target.exe << row.input;
        }
      }
    }
  }
}

TEST(WindowsTest, ReportsBothFailuresByteForByte) {
  const std::size_t name = std::string("classify.exe").size();
  for (const Target& target : kTargets) {
    for (const char* input : kDivisionByZeroInputs) {
      ChildResult result = RunUnderWine(target, input);
      EXPECT_TRUE(IsReport(result, "EDivByZero", "Division by zero\\."))
          << target.exe << input << result.err;
      EXPECT_EQ(result.err.size(), 67 + name) << target.exe << input;
      EXPECT_EQ(result.out, "") << target.exe << input;
    }
    for (const char* input : kBadNumberInputs) {
      ChildResult result = RunUnderWine(target, input);
      EXPECT_TRUE(IsReport(result, "EInOutError", "Invalid numeric input\\."))
          << target.exe << input << result.err;
      EXPECT_EQ(result.err.size(), 73 + name) << target.exe << input;
      EXPECT_EQ(result.out, "") << target.exe << input;
    }
  }
}

TEST(WindowsTest, FailingStreamsAreReportedWithTheirCode) {
  for (const Target& target : kTargets) {
    for (const StreamFailure& c : kStreamFailures) {
      ChildResult result = RunUnderWine(target, "3 5 2\r\n\r\n", c.in, c.out);
      // Wine's 32-bit loader hands a closed standard input over as one that
      // is at its end: the program then reads three zeros, as it must.
      if (target.exe == kWin32 && c.in == Stream::kClosed) {
        EXPECT_TRUE(IsReport(result, "EDivByZero", "Division by zero\\."))
            << result.err;
        continue;
      }
      EXPECT_TRUE(IsReport(result, "EInOutError", c.under_wine))
          << target.exe << " " << c.name << ": " << result.exit_code << " "
          << result.err;
      EXPECT_EQ(result.out, "") << target.exe << " " << c.name;
    }
  }
}

TEST(WindowsTest, ReportsInTheLanguageOfAFileBesideTheProgram) {
  for (const Target& target : kTargets) {
    TempDir dir;
    std::string exe = dir.path() + "/classify.exe";
    std::filesystem::copy_file(target.exe, exe);
    // ANSI text, converted to the OEM code page with the rest of the report:
    // the u with diaeresis is 0xFC in one and 0x81 in the other.
    static_cast<void>(dir.Write(
        "classify.messages",
        MessagesFile({"Ung\xFCltige Zahl", "Division durch Null"}, "\r\n")));
    for (const Row& c : TranslatedReports(
             {"Ung\x81ltige Zahl", "Division durch Null"}, "classify\\.exe")) {
      ChildResult result =
          RunUnderWine(target, c.input, Stream::kPipe, Stream::kPipe, exe);
      EXPECT_EQ(result.exit_code, 1) << target.exe;
      EXPECT_TRUE(std::regex_match(result.err, std::regex(c.output)))
          << target.exe << result.err;
    }
  }
}

TEST(WindowsTest, AnswersALoneHelpOrVersionFromItsCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;  // what it starts with
  };
  const Case cases[] = {
      {{"--version"}, "classify " CLASSIFY_VERSION "\r\n"},
      {{"/?"}, "Usage: classify\r\n"},
      {{"--help"}, "Usage: classify\r\n"},
      {{"--help", "extra"}, "2Kvadratna\r\n"},
      {{"-h"}, "2Kvadratna\r\n"},
  };
  for (const Target& target : kTargets) {
    for (const Case& c : cases) {
      ChildOptions options;
      options.input = "3 5 2\n\n";
      options.arguments = {target.exe};
      options.arguments.insert(options.arguments.end(), c.arguments.begin(),
                               c.arguments.end());
      options.timeout_seconds = 60;
      ChildResult result = RunChild(target.wine, options);
      EXPECT_EQ(result.exit_code, 0) << target.exe << c.arguments[0];
      EXPECT_EQ(result.out.substr(0, c.output.size()), c.output)
          << c.arguments[0];
    }
  }
}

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

// The offsets in the reports point at the dividing instruction and just after
// the check that follows the first line skip: both executables, from their
// code and from their reports.
TEST(WindowsTest, ReportOffsetsMapBackToTheSource) {
  const std::string division_line =
      MainRoutineLine(kSourceDir, "dividend / divisor");
  const std::string check_line =
      MainRoutineLine(kSourceDir, "CheckIo(process);", "SkipLine(console);");
  for (const Target& target : kTargets) {
    std::string quotient = Disassembly(
        target, "classify::(anonymous namespace)::Quotient(int, int)");
    std::uint64_t division = Instruction(quotient, "idiv").first;
    ASSERT_NE(division, 0U) << target.exe << quotient;
    EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, division),
              division_line)
        << target.exe;

    std::string main =
        Disassembly(target, "classify::MainRoutine(classify::Process&)");
    std::uint64_t after_check =
        Instruction(main, "<classify::CheckIo(classify::Process&)>").second;
    ASSERT_NE(after_check, 0U) << target.exe << main;
    EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, after_check - 1),
              check_line)
        << target.exe;

    EXPECT_EQ(
        ReportOffset(RunUnderWine(target, "1 2 0\n\n").err) + target.image_base,
        division);
    EXPECT_EQ(
        ReportOffset(RunUnderWine(target, "x 2 3\n\n").err) + target.image_base,
        after_check);
  }
}

// The fields of a PE header that say what the executable is.
struct PeHeader {
  std::uint16_t machine = 0;
  std::uint16_t magic = 0;  // 0x10B for PE32, 0x20B for PE32+
  std::uint16_t subsystem = 0;
};

PeHeader ReadPeHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  auto read16 = [&](std::streamoff at) {
    unsigned char bytes[2] = {};
    file.seekg(at);
    file.read(reinterpret_cast<char*>(bytes), 2);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  };
  std::streamoff pe = read16(0x3C);
  PeHeader header;
  header.machine = read16(pe + 4);
  header.magic = read16(pe + 24);
  header.subsystem = read16(pe + 24 + 68);
  return header;
}

TEST(WindowsTest, ExecutablesAreConsoleProgramsThatImportOnlyTheSystem) {
  struct Case {
    const Target& target;
    std::uint16_t machine;
    std::uint16_t magic;
  };
  const Case cases[] = {
      {kTargets[0], 0x8664, 0x20B},  // x86-64, PE32+
      {kTargets[1], 0x14C, 0x10B},   // i386, PE32: the home platform
  };
  for (const Case& c : cases) {
    PeHeader header = ReadPeHeader(c.target.exe);
    EXPECT_EQ(header.machine, c.machine) << c.target.exe;
    EXPECT_EQ(header.magic, c.magic) << c.target.exe;
    EXPECT_EQ(header.subsystem, 3) << c.target.exe;  // the console

    // The process starts in the program's own entry, with no runtime before.
    std::smatch start;
    std::string header_text =
        CommandOutput(c.target.tools + "objdump -f '" + c.target.exe + "'");
    std::string code =
        CommandOutput(c.target.tools + "objdump -d '" + c.target.exe + "'");
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(header_text, start,
                                  std::regex("start address 0x([0-9a-f]+)")));
    ASSERT_TRUE(std::regex_search(code, entry,
                                  std::regex("([0-9a-f]+) <_?ProgramEntry>:")));
    EXPECT_EQ(std::stoull(start[1], nullptr, 16),
              std::stoull(entry[1], nullptr, 16))
        << c.target.exe;

    std::istringstream lines(
        CommandOutput(c.target.tools + "objdump -p '" + c.target.exe + "'"));
    std::set<std::string> libraries;
    std::set<std::string> functions;
    std::smatch name;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, name, std::regex(R"(DLL Name: (\S+))"))) {
        libraries.insert(name[1]);
      } else if (std::regex_match(
                     line, name, std::regex(R"(\s+[0-9a-f]+\s+\d+\s+(\w+))"))) {
        functions.insert(name[1]);
      }
    }
    EXPECT_EQ(libraries, (std::set<std::string>{"KERNEL32.dll", "USER32.dll"}))
        << c.target.exe;
    // No allocator is imported, so nothing can be allocated.
    EXPECT_TRUE(functions.count("ReadFile") == 1) << c.target.exe;
    for (const std::string& function : functions) {
      EXPECT_EQ(function.find("Alloc"), std::string::npos) << function;
      EXPECT_EQ(function.find("Heap"), std::string::npos) << function;
    }
  }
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

TEST(WindowsTest, ExecutablesCarryTheirVersionAndManifest) {
  for (const Target& target : kTargets) {
    EXPECT_EQ(VersionValue(target.exe, "FileVersion"), CLASSIFY_VERSION);
    EXPECT_EQ(VersionValue(target.exe, "ProductVersion"), CLASSIFY_VERSION);
    EXPECT_EQ(VersionValue(target.exe, "ProductName"), "classify");
    EXPECT_EQ(VersionValue(target.exe, "OriginalFilename"), "classify.exe");
    EXPECT_NE(VersionValue(target.exe, "FileDescription"), "");
    EXPECT_NE(VersionValue(target.exe, "LegalCopyright").find("MIT"),
              std::string::npos);
    // Run as the user who starts it; the manifest is the one Windows reads
    // when it creates the process.
    std::string bytes = ReadFile(target.exe);
    EXPECT_NE(bytes.find(R"(requestedExecutionLevel level="asInvoker")"),
              std::string::npos)
        << target.exe;
    EXPECT_NE(bytes.find("<supportedOS Id="), std::string::npos) << target.exe;
  }
}

}  // namespace
}  // namespace classify::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new classify::test::WineEnvironment);
  return RUN_ALL_TESTS();
}
