// The Windows executables as built: console programs that import the system
// alone, what debuggers and loaders look for, a copy loaded at another base,
// and their version resource and manifest.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "binary_tools.h"
#include "child_process.h"
#include "program_cases.h"
#include "wine_runner.h"

namespace classify::test {
namespace {

// The kernel32 functions the executables may import: each is in the kernel32
// of Windows XP, the oldest Windows the README says the 32-bit one runs on
// (AddVectoredExceptionHandler came with it). A newer function must change
// that claim before it joins this list.
const std::set<std::string> kInWindowsXp = {
    "AddVectoredExceptionHandler",
    "CloseHandle",
    "CreateFileW",
    "ExitProcess",
    "GetCommandLineW",
    "GetConsoleMode",
    "GetFileInformationByHandle",
    "GetFileType",
    "GetLastError",
    "GetModuleFileNameA",
    "GetModuleFileNameW",
    "GetProcAddress",
    "GetStdHandle",
    "GetSystemDirectoryW",
    "IsDBCSLeadByte",
    "LoadLibraryW",
    "MultiByteToWideChar",
    "ReadFile",
    "VirtualQuery",
    "WideCharToMultiByte",
    "WriteConsoleW",
    "WriteFile",
};

TEST(WindowsTest, TheSuiteKnowsEachExecutableOfTheListOfTargets) {
  std::string names;
  for (const Target& target : kTargets) {
    names += (names.empty() ? "" : " ") + target.name;
  }
  EXPECT_EQ(names, kListedTargets);
}

TEST(WindowsTest, ExecutablesAreConsoleProgramsThatImportOnlyTheSystem) {
  struct Case {
    const Target& target;
    std::uint16_t machine;
    std::uint16_t magic;
  };
  const Case cases[] = {
      {TargetNamed("win64"), 0x8664, 0x20B},     // x86-64, PE32+
      {TargetNamed("win32"), 0x14C, 0x10B},      // i386, PE32: the home one
      {TargetNamed("winarm64"), 0xAA64, 0x20B},  // 64-bit ARM, PE32+
  };
  for (const Case& c : cases) {
    PeImage image(c.target.exe);
    EXPECT_EQ(image.Machine(), c.machine) << c.target.exe;
    EXPECT_EQ(image.Magic(), c.magic) << c.target.exe;
    EXPECT_EQ(image.Subsystem(), 3) << c.target.exe;  // the console

    // The process starts in the program's own entry, with no runtime before.
    std::string code =
        CommandOutput(c.target.tools + "objdump -d '" + c.target.exe + "'");
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(code, entry,
                                  std::regex("([0-9a-f]+) <_?ProgramEntry>:")));
    EXPECT_EQ(image.EntryPoint(), std::stoull(entry[1], nullptr, 16))
        << c.target.exe;

    std::istringstream lines(
        CommandOutput(c.target.tools + "objdump -p '" + c.target.exe + "'"));
    std::set<std::string> libraries;
    std::set<std::string> functions;
    std::smatch name;
    // An import's line: its address, then its hint in decimal or (as newer
    // binutils write it) its ordinal or "<none>" and its hint in hexadecimal,
    // then its name.
    std::regex import(
        R"(\s+(?:[0-9a-f]+\s+)?(?:<none>\s+[0-9a-f]+|\d+)\s+(\w+))");
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, name, std::regex(R"(DLL Name: (\S+))"))) {
        libraries.insert(name[1]);
      } else if (std::regex_match(line, name, import)) {
        functions.insert(name[1]);
      }
    }
    // user32 is loaded only when a report needs it.
    EXPECT_EQ(libraries, std::set<std::string>{"KERNEL32.dll"}) << c.target.exe;
    // No allocator is imported, so nothing can be allocated.
    EXPECT_TRUE(functions.count("ReadFile") == 1) << c.target.exe;
    for (const std::string& function : functions) {
      EXPECT_EQ(function.find("Alloc"), std::string::npos) << function;
      EXPECT_EQ(function.find("Heap"), std::string::npos) << function;
      // What the README says each executable needs of Windows holds.
      EXPECT_TRUE(kInWindowsXp.count(function) == 1)
          << c.target.exe << " imports " << function;
    }
  }
}

TEST(WindowsTest, EachLoadsOnTheOldestWindowsTheReadmeNames) {
  // What the README says each executable needs, and that Windows' version:
  // the loader refuses an executable whose header asks for a newer one.
  struct Case {
    const Target& target;
    const char* claim;
    std::uint32_t version;  // major * 100 + minor
  };
  const Case cases[] = {
      {TargetNamed("win64"),
       "`win64\\` any 64-bit Windows on Intel or AMD, from Windows XP x64 on",
       502},
      {TargetNamed("win32"), "`win32\\` Windows XP or later", 501},
      {TargetNamed("winarm64"),
       "`winarm64\\` any Windows on ARM64, from Windows 10 on", 1000},
  };
  // The README's sentences, whatever their line breaks.
  std::string readme = std::regex_replace(ReadFile(kSourceDir + "/README.md"),
                                          std::regex("\\s+"), " ");
  for (const Case& c : cases) {
    EXPECT_NE(readme.find(c.claim), std::string::npos) << c.claim;
    PeImage image(c.target.exe);
    EXPECT_LE(image.OperatingSystemVersion(), c.version) << c.target.exe;
    EXPECT_LE(image.SubsystemVersion(), c.version) << c.target.exe;
  }
}

TEST(WindowsTest, ExecutablesCarryWhatDebuggersAndLoadersLookFor) {
  constexpr std::uint16_t kDynamicBase = 0x0040;
  constexpr std::uint16_t kNxCompatible = 0x0100;
  constexpr std::uint16_t kNoSeh = 0x0400;
  constexpr std::uint16_t kTerminalServerAware = 0x8000;
  // The 64-bit ones: unwind data, so that a debugger, a crash dump or error
  // reporting can walk their stack, and relocations, without which Windows
  // loads them at their preferred address only.
  std::uint16_t flags = kDynamicBase | kNxCompatible | kTerminalServerAware;
  for (const Target* target :
       {&TargetNamed("win64"), &TargetNamed("winarm64")}) {
    PeImage wide(target->exe);
    EXPECT_GT(wide.DirectorySize(3), 0U) << target->exe;
    EXPECT_GT(wide.DirectorySize(5), 0U) << target->exe;
    EXPECT_EQ(wide.DllCharacteristics() & flags, flags) << target->exe;
  }
  // The 32-bit one registers no structured exception handler.
  PeImage narrow(TargetNamed("win32").exe);
  EXPECT_GT(narrow.DirectorySize(5), 0U);
  flags |= kNoSeh;
  EXPECT_EQ(narrow.DllCharacteristics() & flags, flags);
}

TEST(WindowsTest, ACopyLoadedAtAnotherBaseWorksTheSame) {
  // Rebased as a loader would, a copy gives the same bytes, the same
  // reports and the same offsets: its relocations are whole. The division
  // report of the 32-bit one still comes without structured exception
  // handling.
  for (const Target& target : kTargets) {
    TempDir dir;
    PeImage image(target.exe);
    EXPECT_GT(image.Rebase(0x1000000), 0) << target.exe;
    std::string copy = dir.path() + "/classify.exe";
    image.Save(copy);
    EXPECT_EQ(PeImage(copy).ImageBase(), target.image_base + 0x1000000);
    for (const char* input :
         {"3 5 2\r\n\r\n", "1 2 3\n\n", "1 2 0\n\n", "x 2 3\n\n"}) {
      ChildResult original = RunExe(target, input);
      ChildResult moved =
          RunExe(target, input, Stream::kPipe, Stream::kPipe, copy);
      EXPECT_EQ(moved.exit_code, original.exit_code) << target.exe << input;
      EXPECT_EQ(moved.out, original.out) << target.exe << input;
      EXPECT_EQ(moved.err, original.err) << target.exe << input;
    }
  }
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
