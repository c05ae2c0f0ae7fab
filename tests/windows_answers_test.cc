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

// The report the zip's README shows, and the offset its text names, are the
// 64-bit executable's, as mingw-w64's g++ 12 builds it; another compiler puts
// the check elsewhere, and there any eight hexadecimal digits stand for it.
TEST(WindowsTest, ReportsAsTheZipsReadmeShows) {
  std::string readme = ReadFile(kSourceDir + "/packaging/README-windows.txt");
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(
      readme, shown,
      std::regex("\n    (Exception EInOutError in module classify\\.exe at "
                 "([0-9A-F]{8})\\.)\n    (Invalid numeric input\\.)\n")))
      << "no report in the zip's README";
  EXPECT_NE(readme.find("(here " + shown[2].str() + ", the 64-bit"),
            std::string::npos)
      << "the README's text names another offset than its report";
  ChildResult result = RunExe(TargetNamed("win64"), "x 2 3\r\n\r\n");
  std::string report = shown[1].str() + "\r\n" + shown[3].str() + "\r\n\r\n";
  if (CLASSIFY_WIN64_OF_THE_README) {
    EXPECT_EQ(result.err, report);
  } else {
    const std::regex offset(" at [0-9A-F]{8}\\.");
    EXPECT_EQ(std::regex_replace(result.err, offset, " at OFFSET."),
              std::regex_replace(report, offset, " at OFFSET."));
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
