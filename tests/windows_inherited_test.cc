// Whatever a Windows parent hands the executables: standard handles null,
// INVALID_HANDLE_VALUE or the NUL device, none at all, no console; the twin
// of the Linux table of inherited states.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include "child_process.h"
#include "program_cases.h"
#include "wine_runner.h"

namespace classify::test {
namespace {

// What a run under a Windows parent gives: its exit code, its exact output,
// and its report (class and message), or nothing at all on standard error.
struct Outcome {
  int exit_code;
  std::string out;
  const char* class_name;  // null: nothing on standard error
  const char* message;
};

// The standard handles and flags a Windows parent may hand the program (the
// launcher's states, see tests/win32/launcher.cc), each with a normal run, a
// bad number and a zero divisor. GetStdHandle gives a null handle or
// INVALID_HANDLE_VALUE as it was handed over (but see
// GivesInvalidInputAsNull): a null one is a handle that
// fails (code 6 on a read), INVALID_HANDLE_VALUE is no handle at all (104
// for input, 105 for output), the NUL device reads as empty (three zeros)
// and takes every write.
struct HandedState {
  const char* state;
  Outcome normal;
  Outcome bad_number;
  Outcome zero_divisor;
};

const Outcome kReadFails = {1, "", "EInOutError", "I/O error 6\\."};
const Outcome kNoInput = {1, "", "EInOutError", "I/O error 104\\."};
const Outcome kNoOutput = {1, "", "EInOutError", "I/O error 105\\."};
const Outcome kBadNumber = {1, "", "EInOutError", "Invalid numeric input\\."};
const Outcome kDivision = {1, "", "EDivByZero", "Division by zero\\."};
const Outcome kSilentFailure = {1, "", nullptr, nullptr};

const HandedState kHandedStates[] = {
    {"input-null", kReadFails, kReadFails, kReadFails},
    {"input-invalid", kNoInput, kNoInput, kNoInput},
    {"input-nul", kDivision, kDivision, kDivision},
    {"output-null", kNoOutput, kBadNumber, kDivision},
    {"output-invalid", kNoOutput, kBadNumber, kDivision},
    {"output-nul", {0, "", nullptr, nullptr}, kBadNumber, kDivision},
    {"error-null",
     {0, "2Kvadratna\r\n", nullptr, nullptr},
     kSilentFailure,
     kSilentFailure},
    {"all-null", kSilentFailure, kSilentFailure, kSilentFailure},
    {"detached", kSilentFailure, kSilentFailure, kSilentFailure},
};

// What the launcher's child is given as standard input when it is handed
// INVALID_HANDLE_VALUE: that value, or (from Wine 10 on) a null handle in its
// place, which the program then reads as any null handle. The launcher asks
// itself.
bool GivesInvalidInputAsNull(const Target& target,
                             const std::string& launcher) {
  ChildOptions options;
  options.arguments = {launcher, "input-invalid", WindowsPath(launcher),
                       "input-handle"};
  options.timeout_seconds = 60;
  ChildResult given = RunInWine(target, options);
  EXPECT_TRUE(given.exit_code == 0 || given.exit_code == 1)
      << target.exe << ": " << given.exit_code << given.err;
  return given.exit_code == 1;
}

TEST_P(WindowsExeTest, RunsTheSameWhateverAWindowsParentHandsIt) {
  const Target& target = GetParam();
  std::string launcher =
      (std::filesystem::path(target.exe).parent_path() / "launcher.exe")
          .string();
  bool invalid_input_as_null = GivesInvalidInputAsNull(target, launcher);
  for (const HandedState& handed : kHandedStates) {
    const std::pair<const char*, const Outcome*> runs[] = {
        {"3 5 2\r\n\r\n", &handed.normal},
        {"x 5 2\r\n\r\n", &handed.bad_number},
        {"1 2 0\r\n\r\n", &handed.zero_divisor}};
    for (auto [input, expected] : runs) {
      if (invalid_input_as_null &&
          std::string(handed.state) == "input-invalid") {
        expected = &kReadFails;
      }
      ChildOptions options;
      options.input = input;
      options.arguments = {launcher, handed.state, WindowsPath(target.exe)};
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      std::string context = target.exe + " " + handed.state + " " + input;
      EXPECT_EQ(result.exit_code, expected->exit_code) << context;
      EXPECT_EQ(result.out, expected->out) << context;
      if (expected->class_name == nullptr) {
        EXPECT_EQ(result.err, "") << context;
      } else {
        EXPECT_TRUE(std::regex_match(
            result.err,
            std::regex(ReportPattern(expected->class_name, expected->message,
                                     "classify\\.exe"))))
            << context << ": " << result.err;
      }
    }
  }
}

}  // namespace
}  // namespace classify::test
