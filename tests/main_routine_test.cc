// The main routine against the fake platform: the order of its reads, writes
// and checks, which decides what a user sees and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "fake_platform.h"
#include "platform/platform.h"

namespace classify {
namespace {

using fake::kError;
using fake::kOutput;
using fake::state;
using platform::FileType;

class MainRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    state.modules = {{0x1000, UINTPTR_MAX - 0x1000, "C:\\bin\\classify.exe"}};
  }

  static int Run() {
    return fake::RunProgram([] { MainRoutine(); });
  }

  // The reads and writes of the run, in order.
  static std::vector<std::string> Traffic() {
    std::vector<std::string> traffic;
    for (const std::string& call : state.calls) {
      if (call.rfind("Read(", 0) == 0 || call.rfind("Write(", 0) == 0 ||
          call.rfind("End(", 0) == 0) {
        traffic.push_back(call);
      }
    }
    return traffic;
  }
};

TEST_F(MainRoutineTest, ConsoleSeesEachStatementBeforeTheLastLineIsRead) {
  state.output_type = FileType::kCharacter;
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
    std::vector<std::uint32_t> write_errors;
    std::vector<fake::ReadResult> reads;
    std::string output;
    std::string message;
  };
  const Case cases[] = {
      {"bad first number: nothing written",
       FileType::kOther,
       {},
       {{"one 2 3\r\n"}, {"\r\n"}},
       "",
       "Invalid numeric input."},
      {"read failure",
       FileType::kOther,
       {},
       {{"", 1117}},
       "",
       "I/O error 1117."},
      {"console write of q",
       FileType::kCharacter,
       {232},
       {{"3 5 2\r\n"}, {"\r\n"}},
       "",
       "I/O error 232."},
      {"console write of the word",
       FileType::kCharacter,
       {0, 232},
       {{"3 5 2\r\n"}, {"\r\n"}},
       "2",
       "I/O error 232."},
      {"last line, pipe: output goes out first",
       FileType::kOther,
       {},
       {{"3 5 2\r\n"}, {"", 5}},
       "2Kvadratna\r\n",
       "File access denied."},
  };
  for (const Case& c : cases) {
    SetUp();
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

}  // namespace
}  // namespace classify
