// The Windows executables' answers under Wine: the table of inputs and
// outputs the Linux build answers too, both reports byte for byte, the
// failing streams, and the options as cmd.exe and the command line hand
// them over.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_cases.h"
#include "wine_runner.h"

namespace classify::test {
namespace {

TEST_P(WindowsExeTest, WritesTheQuotientAndItsWordThroughPipesAndFiles) {
  const Target& target = GetParam();
  for (Stream in : {Stream::kPipe, Stream::kFile}) {
    for (Stream out : {Stream::kPipe, Stream::kFile}) {
      for (const Row& row : kRows) {
        ChildResult result = RunExe(target, row.input, in, out);
        EXPECT_EQ(result.exit_code, 0) << target.exe << row.input;
        EXPECT_EQ(result.out, row.output) << target.exe << row.input;
        EXPECT_EQ(result.err, "") << target.exe << row.input;
      }
    }
  }
}

TEST(WindowsTest, ReportsBothFailuresByteForByte) {
  const std::size_t name = std::string("classify.exe").size();
  for (const Target& target : kTargets) {
    for (const InputFailure& failure : kInputFailures) {
      for (const char* input : failure.inputs) {
        ChildResult result = RunExe(target, input);
        ExpectReport(result, failure.class_name, failure.message,
                     "classify\\.exe", target.exe + input);
        EXPECT_EQ(result.err.size(), failure.fixed + name)
            << target.exe << input;
        EXPECT_EQ(result.out, "") << target.exe << input;
      }
    }
  }
}

TEST(WindowsTest, FailingStreamsAreReportedWithTheirCode) {
  for (const Target& target : kTargets) {
    for (const StreamFailure& c : kStreamFailures) {
      ChildResult result = RunExe(target, "3 5 2\r\n\r\n", c.in, c.out);
      // Wine's loaders in QEMU (the 32-bit and the ARM one) hand a closed
      // standard input over as one that is at its end: the program then
      // reads three zeros, as it must.
      if (target.wine != kWine && c.in == Stream::kClosed) {
        ExpectReport(result, "EDivByZero", "Division by zero\\.",
                     "classify\\.exe", target.exe + " " + c.name);
        continue;
      }
      ExpectReport(result, "EInOutError", c.under_wine, "classify\\.exe",
                   target.exe + " " + c.name);
      EXPECT_EQ(result.out, "") << target.exe << " " << c.name;
    }
  }
}

TEST(WindowsTest, OptionsAsCmdExeHandsThemOver) {
  // A batch file gives the command line exactly as a user types it at the
  // prompt: quotes and all.
  struct Case {
    std::string arguments;
    std::string output;  // what it starts with
  };
  const Case cases[] = {
      {R"("--help")", "Usage: classify\r\n"},
      {R"("/?")", "Usage: classify\r\n"},
      {R"(--"version")", "classify " CLASSIFY_VERSION "\r\n"},
      {R"("--help" extra)", "2Kvadratna\r\n"},
      {R"("--help me")", "2Kvadratna\r\n"},
  };
  for (const Target& target : kTargets) {
    TempDir dir;
    for (const Case& c : cases) {
      std::string batch =
          dir.Write("run.bat", "@\"" + WindowsPath(target.exe) + "\" " +
                                   c.arguments + "\r\n");
      ChildOptions options;
      options.input = "3 5 2\r\n\r\n";
      options.arguments = {"cmd", "/c", WindowsPath(batch)};
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      EXPECT_EQ(result.exit_code, 0) << target.exe << " " << c.arguments;
      EXPECT_EQ(result.out.substr(0, c.output.size()), c.output)
          << target.exe << " " << c.arguments << ": " << result.out;
    }
  }
}

TEST(WindowsTest, AnswersALoneHelpOrVersionFromItsCommandLine) {
  for (const Target& target : kTargets) {
    for (const OptionCase& c : kOptionCases) {
      const std::string& output =
          c.on_windows.empty() ? c.output : c.on_windows;
      ChildOptions options;
      options.input = "3 5 2\n\n";
      options.arguments = {target.exe};
      options.arguments.insert(options.arguments.end(), c.arguments.begin(),
                               c.arguments.end());
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      EXPECT_EQ(result.exit_code, 0) << target.exe << c.arguments[0];
      EXPECT_EQ(result.out.substr(0, output.size()), output)
          << target.exe << c.arguments[0];
    }
  }
}

}  // namespace
}  // namespace classify::test
