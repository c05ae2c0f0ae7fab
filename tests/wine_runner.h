// The Windows executables and the Wines that run them, shared by the Wine
// suite, which is split by theme: answers and options
// (windows_answers_test.cc), what a Windows parent hands the program
// (windows_inherited_test.cc), messages, code pages and consoles
// (windows_messages_test.cc), offsets and traces (windows_trace_test.cc), and
// the executables as built (windows_binary_test.cc).
//
// The x64 executable runs under Wine's 64-bit loader, the 32-bit x86 one
// under Wine's 32-bit loader and the ARM64 one under Wine's ARM loader, each
// in QEMU's user-mode emulation (scripts/wine-kit.sh sets them up). Wine is not
// Windows. Where it differs (a closed descriptor becomes a handle that fails, a
// pipe without reader gives 233), the program's own part is asserted: exit code
// 1 and an EInOutError report of the code it was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace classify::test {

inline const std::string kWindowsBuild = CLASSIFY_WINDOWS_BUILD;
// The Windows executables of the list of targets, by name.
inline constexpr std::string_view kListedTargets = CLASSIFY_WINDOWS_TARGETS;
inline const std::string kWine = CLASSIFY_WINE;
// The runners of the kits scripts/wine-kit.sh made for win32 and winarm64.
inline const std::string kWine32 = CLASSIFY_WINE_KIT_WIN32 "/run";
inline const std::string kWineArm64 = CLASSIFY_WINE_KIT_WINARM64 "/run";
inline const std::string kWineServer = CLASSIFY_WINESERVER;
inline const std::string kSourceDir = CLASSIFY_SOURCE_DIR;

struct Target {
  std::string name;   // the list of targets' name: its folder in the build
  std::string tools;  // prefix of the binary tools that read it
  std::uint64_t image_base;
  std::string wine;        // what runs it
  bool traps_on_division;  // or the program checks the divisor itself
  std::string exe = kWindowsBuild + "/" + name + "/classify.exe";
};

inline const Target kTargets[] = {
    {"win64", "x86_64-w64-mingw32-", 0x140000000, kWine, true},
    {"win32", "i686-w64-mingw32-", 0x400000, kWine32, true},
    {"winarm64", "llvm-", 0x140000000, kWineArm64, false},
};

// The executable of that name; the suite fails at once on another.
const Target& TargetNamed(std::string_view name);

// A test made once for each executable, each a test of its own, so that the
// shards of the suite can run the long ones side by side.
class WindowsExeTest : public ::testing::TestWithParam<Target> {};

// An executable as a failure names it: by its path.
void PrintTo(const Target& target, std::ostream* out);

// The kits in QEMU, each with its runner and its server beside it.
inline const std::string kKits[] = {kWine32, kWineArm64};

// The environment of a run under a locale whose code pages Wine takes:
// uk_UA.UTF-8 gives ANSI 1251 and OEM 866, de_DE.UTF-8 ANSI 1252 and OEM 850.
std::vector<std::string> Locale(const std::string& name);

// Runs what the options name under the target's Wine. Wine in QEMU now and
// then fails of itself, inside the emulator, before the program has written
// anything: QEMU ends with 139 (signal 11), or a process Wine starts for
// the run (the launcher's child) dies before it is under way, and the
// launcher ends with 255. The program itself ends with 0 or 1 only. A run
// in QEMU that ends otherwise, without output and in time, is made once
// more, and said so; the second run's end is the one asserted.
ChildResult RunInWine(const Target& target, const ChildOptions& options);

// Runs the target's executable, or a copy of it at exe.
ChildResult RunExe(const Target& target, const std::string& input,
                   Stream in = Stream::kPipe, Stream out = Stream::kPipe,
                   const std::string& exe = "",
                   const std::vector<std::string>& environment = {});

// A copy of the target's executable at folder/classify.exe, with the folder
// made as needed.
std::string CopyOfExe(const Target& target, const std::string& folder);

// The message line of the division report of a run of exe.
std::string DivisionMessageOf(const Target& target, const std::string& exe,
                              const std::vector<std::string>& environment);

// The name Wine gives a folder of ours.
std::string WindowsPath(const std::string& path);

}  // namespace classify::test
