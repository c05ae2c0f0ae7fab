// The main routine against the fake platform: the order of its reads, writes
// and checks, which decides what a user sees and when.
#include <link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/main_routine.h"
#include "binary_tools.h"
#include "failure/failure.h"
#include "failure/process.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "program_cases.h"

namespace classify {
namespace {

using fake::kError;
using fake::kOutput;
using fake::state;
using platform::FileType;

class MainRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAfresh(); }

  // A fresh fake and process, as each case of a table needs.
  void StartAfresh() {
    fake::Reset();
    process = {};
    // This test program is the module, from its lowest segment on, as the
    // platform gives a module's base.
    state.modules = {
        {ModuleBase(), UINTPTR_MAX - ModuleBase(), "C:\\bin\\classify.exe"}};
  }

  // Where this test program's lowest segment was loaded: the first module
  // listed is the program.
  static std::uintptr_t ModuleBase() {
    std::uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
          std::uintptr_t lowest = UINTPTR_MAX;
          for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
            if (info->dlpi_phdr[i].p_type == PT_LOAD) {
              lowest =
                  std::min<std::uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr);
            }
          }
          *static_cast<std::uintptr_t*>(data) = info->dlpi_addr + lowest;
          return 1;
        },
        &base);
    return base;
  }

  // The source line of the check a report names: one byte before the
  // address after its call lies in the call. The offset is from the
  // program's first byte, which a program linked for a fixed address has
  // there, not at 0.
  static std::string ReportedLine(const std::string& report) {
    std::string program = std::filesystem::read_symlink("/proc/self/exe");
    std::uint64_t offset = test::ReportOffset(report);
    return test::SourceAt(CLASSIFY_ADDR2LINE, program,
                          offset + test::ImageBase(program) - 1);
  }

  int Run() {
    return fake::RunProgram([this] { MainRoutine(process); });
  }

  // The reads and writes of the run, in order.
  static std::vector<std::string> Traffic() {
    std::vector<std::string> traffic;
    for (const std::string& call : state.calls) {
      if (call.starts_with("Read(") || call.starts_with("Write(") ||
          call.starts_with("End(")) {
        traffic.push_back(call);
      }
    }
    return traffic;
  }

  Process process = {};
};

TEST_F(MainRoutineTest, ConsoleSeesEachStatementBeforeTheLastLineIsRead) {
  state.output_type = FileType::kCharacterDevice;
  state.reads = {{"3 5 2\r\n"}, {"\r\n"}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traffic(), (std::vector<std::string>{"Read(in)", "Write(out,2)",
                                                 "Write(out,Kvadratna\r\n)",
                                                 "Read(in)", "End(0)"}));
}

TEST_F(MainRoutineTest, PipeGetsAllOutputInOneWriteAtExit) {
  state.reads = {{"1 2 3\r\n"}, {"\r\n"}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traffic(), (std::vector<std::string>{"Read(in)", "Read(in)",
                                                 "Write(out,0pryamokutna\r\n)",
                                                 "End(0)"}));
}

TEST_F(MainRoutineTest, FailuresStopTheRunAtTheNextCheck) {
  struct Case {
    const char* name;
    FileType type;
    std::vector<ErrorCode> write_errors;
    std::vector<fake::ReadResult> reads;
    std::string output;
    std::string message;
    std::string line;  // of the check that reports it
  };
  const std::string first_check =
      test::MainRoutineLine(CLASSIFY_SOURCE_DIR, "CheckIo(", "SkipLine(");
  auto check_after = [](const char* text, int nth = 1) {
    return test::MainRoutineLine(CLASSIFY_SOURCE_DIR, "CheckIo(", text, nth);
  };
  const Case cases[] = {
      {"bad first number: nothing written",
       FileType::kOther,
       {},
       {{"one 2 3\r\n"}, {"\r\n"}},
       "",
       "Invalid numeric input.",
       first_check},
      {"read failure",
       FileType::kOther,
       {},
       {{"", 1117}},
       "",
       "I/O error 1117.",
       first_check},
      {"console write of q",
       FileType::kCharacterDevice,
       {232},
       {{"3 5 2\r\n"}, {"\r\n"}},
       "",
       "I/O error 232.",
       check_after("FinishWrite(")},
      {"console write of the word Kvadratna",
       FileType::kCharacterDevice,
       {0, 232},
       {{"3 5 2\r\n"}, {"\r\n"}},
       "2",
       "I/O error 232.",
       check_after("WriteText(streams, kSquare)")},
      {"console write of the word pryamokutna",
       FileType::kCharacterDevice,
       {0, 112},
       {{"1 2 3\r\n"}, {"\r\n"}},
       "0",
       "I/O error 112.",
       check_after("WriteText(streams, kOblong)")},
      {"last line, pipe: output goes out first",
       FileType::kOther,
       {},
       {{"3 5 2\r\n"}, {"", 5}},
       "2Kvadratna\r\n",
       "File access denied.",
       check_after("SkipLine(", 2)},
  };
  for (const Case& c : cases) {
    StartAfresh();
    state.output_type = c.type;
    state.write_errors.assign(c.write_errors.begin(), c.write_errors.end());
    state.reads.assign(c.reads.begin(), c.reads.end());
    EXPECT_EQ(Run(), 1) << c.name;
    EXPECT_EQ(fake::WrittenTo(kOutput), c.output) << c.name;
    std::string report = fake::WrittenTo(kError);
    EXPECT_EQ(
        report.rfind("Exception EInOutError in module classify.exe at ", 0), 0U)
        << c.name;
    EXPECT_NE(report.find(".\r\n" + c.message + "\r\n\r\n"), std::string::npos)
        << c.name << ": " << report;
    // Nothing of the failed run reaches standard output after the report.
    EXPECT_EQ(ReportedLine(report), c.line) << c.name;
    // A failure is reported as soon as it is checked: the last line is not
    // waited for first.
    if (c.type == FileType::kCharacterDevice) {
      EXPECT_EQ(state.reads.size(), 1U) << c.name;
    }
    std::vector<std::string> traffic = Traffic();
    EXPECT_EQ(traffic.back(), "End(1)") << c.name;
    EXPECT_EQ(traffic[traffic.size() - 2], "Write(err,\r\n)") << c.name;
  }
}

TEST_F(MainRoutineTest, BadNumberStillReadsTheRestOfTheLine) {
  state.reads = {{"1 zz 3 4 5\r\n"}, {"\r\n"}};
  EXPECT_EQ(Run(), 1);
  // The check comes after the first line is skipped, before the last is read.
  std::vector<std::string> traffic = Traffic();
  EXPECT_EQ(traffic.front(), "Read(in)");
  EXPECT_EQ(std::count(traffic.begin(), traffic.end(), "Read(in)"), 1);
  EXPECT_EQ(state.reads.size(), 1U);
}

TEST_F(MainRoutineTest, ALoneHelpOrVersionIsAnsweredAndAnythingElseIgnored) {
  // The lone arguments of the cases every build runs; the fake platform's
  // own help option is Windows' "/?".
  for (const test::OptionCase& c : test::kOptionCases) {
    if (c.arguments.size() != 1) continue;
    const std::string& option = c.arguments[0];
    std::string output = c.on_windows.empty() ? c.output : c.on_windows;
    bool answered = output != "2Kvadratna\r\n";
    std::string starts = answered ? output : "";
    StartAfresh();
    EXPECT_EQ(fake::RunProgram([&] { AnswerOption(process, option); }),
              answered ? 0 : -1)  // -1: returns, to read numbers as always
        << option;
    std::string written = fake::WrittenTo(kOutput);
    EXPECT_EQ(written.substr(0, starts.size()), starts) << option;
    if (!answered) {
      EXPECT_TRUE(state.calls.empty()) << option;
    } else {
      EXPECT_EQ(written.substr(written.size() - 2), "\r\n") << option;
      EXPECT_EQ(fake::WrittenTo(kError), "") << option;
    }
  }
}

TEST_F(MainRoutineTest, AnOptionsAnswerThatCannotBeWrittenIsReportedAfterIt) {
  // A device (a console, /dev/full) is written at the end of each statement:
  // the answer's failed write is reported from the check after it, not
  // left to the exit's.
  const std::string check_after_answer = test::SourceLine(
      CLASSIFY_SOURCE_DIR, "app/entry.cc", "CheckIo(", "FinishWrite(");
  for (const char* option : {"--help", "--version"}) {
    StartAfresh();
    state.output_type = FileType::kCharacterDevice;
    state.write_errors = {112};
    EXPECT_EQ(fake::RunProgram([&] { AnswerOption(process, option); }), 1)
        << option;
    EXPECT_EQ(fake::WrittenTo(kOutput), "") << option;
    std::string report = fake::WrittenTo(kError);
    EXPECT_NE(report.find(".\r\nI/O error 112.\r\n"), std::string::npos)
        << option << ": " << report;
    EXPECT_EQ(ReportedLine(report), check_after_answer) << option;
  }
}

}  // namespace
}  // namespace classify
