/*
 * Checks the text, order and destination of failure reports, and the exit code that follows,
 * against a fake platform. Tests arrange the shared state and the fixture's process, run code that
 * may end the program inside fake::RunProgram, then compare its exit code and the recorded writes.
 * A report that gets through takes two writes to standard error: the text, then a lone line end.
 * Output still waiting is written first, and a failure there changes what is reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/output.h"
#include "failure/failure.h"
#include "failure/module_path.h"
#include "failure/process.h"
#include "fake_platform.h"

namespace classify {
namespace {

using fake::kError;
using fake::kOutput;
using fake::state;

// Reports show an address as its distance from the module's base, so tests pass kBase plus the
// offset they expect: kBase + 0x1234 prints as 00001234.
constexpr std::uintptr_t kBase = 0x400000;

// The fake's state is shared by all tests, so it is reset before each one, and again inside loops
// whose cases must not see each other's writes or settings.
class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAfresh(); }

  // A fresh fake and process, as each case of a table needs.
  void StartAfresh() {
    fake::Reset();
    process = {};
    // The second number is the module's size, so addresses from 0x400000 to 0x40FFFF fall inside
    // it.
    state.modules = {{kBase, 0x10000, "C:\\Program Files\\classify.exe"}};
  }

  // The report of a division fault at address.
  void ReportDivisionFault(std::uintptr_t address) {
    ReportFailure(process, DivisionByZero(), address);
  }

  // The report of a failure at address, as composed before it is written.
  std::string Format(std::string_view class_name, std::string_view message,
                     std::uintptr_t address) {
    FormatFailureReport(process.report, class_name, message, address,
                        platform::CodePage::kAnsi);
    // The result is a copy of just length characters, so formatting again into process.report does
    // not change it.
    return {process.report.text, process.report.length};
  }

  Process process = {};
};

TEST_F(FailureTest, IoMessagesByCode) {
  struct Case {
    ErrorCode code;
    std::string message;
  };
  // A code without a text of its own falls back to its number, printed as signed 32 bits:
  // 0x80000000 becomes -2147483648.
  const Case cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {6, "I/O error 6"},
      {104, "I/O error 104"},
      {105, "I/O error 105"},
      {232, "I/O error 232"},
      {static_cast<ErrorCode>(-1), "I/O error -1"},
      {0x80000000, "I/O error -2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IoMessage(process.messages, c.code), c.message);
}

TEST_F(FailureTest, ReportsOfBothFailureKindsAreExact) {
  struct Case {
    Failure failure;
    std::string report;
    std::size_t fixed;  // the bytes beside the module's name, both writes
  };
  const Case cases[] = {
      {IoFailure(106),
       "Exception EInOutError in module classify.exe at 00001234.\r\n"
       "Invalid numeric input.\r\n",
       73},
      {DivisionByZero(),
       "Exception EDivByZero in module classify.exe at 00001234.\r\n"
       "Division by zero.\r\n",
       67},
  };
  for (const Case& c : cases) {
    StartAfresh();
    int exit_code = fake::RunProgram(
        [&] { ReportFailure(process, c.failure, kBase + 0x1234); });
    EXPECT_EQ(exit_code, 1);
    ASSERT_EQ(state.writes.size(), 2U);
    EXPECT_EQ(state.writes[0].handle, kError);
    EXPECT_EQ(state.writes[0].bytes, c.report);
    EXPECT_EQ(state.writes[1].bytes, "\r\n");
    std::size_t name_length = std::string("classify.exe").size();
    EXPECT_EQ(fake::WrittenTo(kError).size(), c.fixed + name_length);
  }
}

// Two fetches for the two writes show that the handle is not kept from one to the next.
TEST_F(FailureTest, StandardErrorHandleIsFetchedForEachWrite) {
  fake::RunProgram([this] { ReportDivisionFault(kBase + 8); });
  std::vector<std::string> fetches;
  for (const std::string& call : state.calls) {
    if (call == "StandardHandle(err)") fetches.push_back(call);
  }
  EXPECT_EQ(fetches.size(), 2U);
}

TEST_F(FailureTest, ClosingTextAndModuleName) {
  struct Case {
    std::string message;
    std::string path;
    std::uintptr_t address;
    std::string report;
  };
  // A full stop is added unless the message already ends in one or is empty; a trailing blank does
  // not count as an ending, so "Blank " becomes "Blank .". Outside every module, 0x402000 less
  // 0x1000 gives 00401000, while address 0 stays 0 and does not wrap round.
  const Case cases[] = {
      {"Ends.", "C:\\a\\m.exe", kBase + 0x10,
       "Exception E in module m.exe at 00000010.\r\nEnds.\r\n"},
      {"Blank ", "C:\\a\\m.exe", kBase + 0x10,
       "Exception E in module m.exe at 00000010.\r\nBlank .\r\n"},
      {"", "C:\\a\\m.exe", kBase + 0x10,
       "Exception E in module m.exe at 00000010.\r\n\r\n"},
      {"M", "bare.exe", kBase + 0xABCDEF,
       "Exception E in module bare.exe at 00ABCDEF.\r\nM.\r\n"},
      // Outside every module: the program's file, counted from 0x1000.
      {"M", "", 0x00402000,
       "Exception E in module classify.exe at 00401000.\r\nM.\r\n"},
      {"M", "", 0, "Exception E in module classify.exe at 00000000.\r\nM.\r\n"},
  };
  for (const Case& c : cases) {
    StartAfresh();
    state.modules.clear();
    // The module is 0x1000000 long here, so that the offset 0xABCDEF still falls inside it.
    if (!c.path.empty()) state.modules = {{kBase, 0x1000000, c.path}};
    EXPECT_EQ(Format("E", c.message, c.address), c.report);
  }
}

TEST_F(FailureTest, OffsetCountsFromTheModulesBaseEvenWithoutItsName) {
  // No name for the module, as without /proc: the program's name, or none,
  // and still the offset a tool can map back.
  const std::string deep = "/" + std::string(4072, 'd') + "/a-long-name.exe";
  struct Case {
    std::string program_path;
    std::string report;
  };
  // The offset is 0x4016D4 less 0x400000 in each case, whatever the name. With no name at all, the
  // two blanks around it remain. The deep path is 1 + 4072 + 1 + 15 = 4089 characters long.
  const Case cases[] = {
      {"C:\\bin\\classify.exe",
       "Exception E in module classify.exe at 000016D4.\r\nM.\r\n"},
      {"", "Exception E in module  at 000016D4.\r\nM.\r\n"},
      // The longest path that fits still gives the file's own name.
      {deep, "Exception E in module a-long-name.exe at 000016D4.\r\nM.\r\n"},
  };
  for (const Case& c : cases) {
    StartAfresh();
    state.modules = {{kBase, 0x10000, ""}};
    state.program_path = c.program_path;
    state.separator = '/';
    // For the empty path, index 0 gives the string's terminating null, so the comparison is valid
    // and the separator stays '/'.
    if (c.program_path[0] == 'C') state.separator = '\\';
    EXPECT_EQ(Format("E", "M", kBase + 0x16D4), c.report);
  }
}

// After the lead byte 0x81 the backslash is the second half of one character, so the last real
// separator is the one after "dir" and the name starts at 'a'.
TEST_F(FailureTest, BackslashInsideADoubleByteCharacterIsNoSeparator) {
  state.lead_byte = 0x81;
  state.modules = {{kBase, 0x1000, "C:\\dir\\a\x81\\b.exe"}};
  EXPECT_EQ(Format("E", "M", kBase),
            "Exception E in module a\x81\\b.exe at 00000000.\r\nM.\r\n");
}

TEST(FileNamePartTest, TakesNothingPastTheEndOfItsView) {
  // A path cut short is a view of a longer buffer, and the byte after it may
  // be a separator.
  fake::Reset();
  const std::string buffer = R"(C:\dir\name\rest)";
  constexpr platform::CodePage kAnsi = platform::CodePage::kAnsi;
  // The first 11 characters are "C:\dir\name", with a separator just outside the view. The first 7
  // end in a separator, which leaves an empty name.
  EXPECT_EQ(FileNamePart({buffer.data(), 11}, kAnsi), "name");
  EXPECT_EQ(FileNamePart({buffer.data(), 7}, kAnsi), "");
  // Here the lead byte's second half would lie outside the view, so a scan that skips two bytes
  // must still stop at the view's end.
  state.lead_byte = 'e';  // a lead byte last in the view, a separator after
  EXPECT_EQ(FileNamePart({buffer.data(), 11}, kAnsi), "name");
  // A letter whose second byte is a backslash, last in the path.
  state.lead_byte = 0x81;
  EXPECT_EQ(FileNamePart("C:\\dir\\\x81\\", kAnsi), "\x81\\");
}

// The fake maps the byte E9 to 82. Finding 82 in the written module name shows that the name is
// converted along with the fixed text.
TEST_F(FailureTest, ReportIsConvertedToTheOemCodePage) {
  state.oem_from = '\xE9';
  state.oem_to = '\x82';
  state.modules = {{kBase, 0x1000, "C:\\caf\xE9.exe"}};
  fake::RunProgram([this] { ReportDivisionFault(kBase + 1); });
  EXPECT_EQ(state.writes.at(0).bytes,
            "Exception EDivByZero in module caf\x82.exe at 00000001.\r\n"
            "Division by zero.\r\n");
}

TEST_F(FailureTest, LongReportIsCutAt1023Characters) {
  // A module of a name longer than any report.
  state.modules = {{kBase, 0x1000, "C:\\" + std::string(2000, 'm')}};
  fake::RunProgram([&] { ReportFailure(process, IoFailure(106), kBase); });
  ASSERT_EQ(state.writes.size(), 2U);
  // "Exception EInOutError in module " takes 32 characters, so 991 of the name's letters fit and
  // the offset and message are lost. The closing line end is a separate write and still goes out.
  EXPECT_EQ(state.writes[0].bytes.size(), 1023U);
  EXPECT_EQ(state.writes[0].bytes.substr(0, 10), "Exception ");
  EXPECT_EQ(state.writes[0].bytes.back(), 'm');
  EXPECT_EQ(state.writes[1].bytes, "\r\n");
}

TEST_F(FailureTest, CheckIoReturnsWhenNothingIsPending) {
  // RunProgram gives -1 when the function returns instead of ending the program. The empty call
  // list shows that a check with nothing pending does not touch the platform.
  EXPECT_EQ(fake::RunProgram([this] { CheckIo(process); }), -1);
  EXPECT_TRUE(state.calls.empty());
}

// The offset of a check from the program's base, read back from its report.
std::string CheckOffset(const std::string& report) {
  // The 4 skips " at " itself, and the offset is 8 hex digits wide. The text must hold " at "
  // once, after the module's name.
  std::size_t at = report.find(" at ");
  return report.substr(at + 4, 8);
}

TEST_F(FailureTest, CheckIoReportsAndClearsThePendingCodeAtItsCallSite) {
  // One module spanning the address space: every code address is in it.
  state.modules = {{0x1000, UINTPTR_MAX - 0x1000, "C:\\bin\\classify.exe"}};
  // Two different call sites; work after each call keeps it from being a jump.
  const std::function<void()> sites[] = {
      [this] {
        CheckIo(process);
        state.calls.emplace_back("first site");
      },
      [this] {
        CheckIo(process);
        state.calls.emplace_back("second site");
      },
  };
  std::string offsets[2];
  for (int site = 0; site < 2; ++site) {
    // This loop keeps the same fake and process, so the writes of the first site must go before
    // the second are counted.
    state.writes.clear();
    process.streams.pending = 5;
    EXPECT_EQ(fake::RunProgram(sites[site]), 1);
    // The code is cleared although the program ends, so that it is not pending any more when the
    // report is made.
    EXPECT_EQ(process.streams.pending, 0);
    ASSERT_EQ(state.writes.size(), 2U);
    const std::string& report = state.writes[0].bytes;
    EXPECT_EQ(report.substr(0, 45),
              "Exception EInOutError in module classify.exe ");
    EXPECT_EQ(report.substr(report.size() - 24),
              ".\r\nFile access denied.\r\n");
    offsets[site] = CheckOffset(report);
    EXPECT_EQ(offsets[site].find_first_not_of("0123456789ABCDEF"),
              std::string::npos);
  }
  // An address taken inside CheckIo would be the same for both sites. Different offsets show that
  // the report points at the caller.
  EXPECT_NE(offsets[0], offsets[1]) << "each call site has its own offset";
}

// WriteInteger only puts the text in the buffer. Reporting flushes it first, which gives three
// writes: the number, the report and the line end.
TEST_F(FailureTest, WaitingOutputGoesOutBeforeTheReport) {
  WriteInteger(process.streams, 42);
  fake::RunProgram([this] { ReportDivisionFault(kBase); });
  ASSERT_EQ(state.writes.size(), 3U);
  EXPECT_EQ(state.writes[0].handle, kOutput);
  EXPECT_EQ(state.writes[0].bytes, "42");
  EXPECT_EQ(state.writes[1].handle, kError);
}

// The flush fails with 232, and that I/O failure is reported in place of the division fault. The
// failed write is not recorded, so the two writes seen are both the report's.
TEST_F(FailureTest, FailedFlushReplacesTheReport) {
  WriteInteger(process.streams, 42);
  state.write_errors = {232};
  EXPECT_EQ(fake::RunProgram([this] { ReportDivisionFault(kBase); }), 1);
  ASSERT_EQ(state.writes.size(), 2U);
  EXPECT_NE(state.writes[0].bytes.find("EInOutError"), std::string::npos);
  EXPECT_NE(state.writes[0].bytes.find("\r\nI/O error 232.\r\n"),
            std::string::npos);
  EXPECT_EQ(state.writes[1].bytes, "\r\n");
}

TEST_F(FailureTest, LostReportStillExitsWithOne) {
  state.standard[2] = platform::kNoHandle;
  // One entry is used for each write in turn: 0 lets the waiting "1" through, then both writes of
  // the report fail with 6.
  state.write_errors = {0, 6, 6};
  WriteInteger(process.streams, 1);
  EXPECT_EQ(fake::RunProgram([this] { ReportDivisionFault(kBase); }), 1);
  EXPECT_EQ(fake::WrittenTo(kOutput), "1");
}

TEST_F(FailureTest, ShutDownWritesWhatWaitsAndEnds) {
  WriteText(process.streams, "1Kvadratna\r\n");
  EXPECT_EQ(fake::RunProgram([this] { ShutDown(process, 0); }), 0);
  EXPECT_EQ(fake::WrittenTo(kOutput), "1Kvadratna\r\n");
  EXPECT_EQ(fake::WrittenTo(kError), "");
}

// The exit code asked for is 0, but the failed flush turns it into a report and exit code 1.
TEST_F(FailureTest, OutputLostAtANormalEndIsReported) {
  struct Case {
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {{232, "I/O error 232"}, {112, "I/O error 112"}};
  for (const Case& c : cases) {
    StartAfresh();
    WriteText(process.streams, "0pryamokutna\r\n");
    state.write_errors = {c.code};
    EXPECT_EQ(fake::RunProgram([this] { ShutDown(process, 0); }), 1);
    std::string report = fake::WrittenTo(kError);
    EXPECT_NE(report.find("Exception EInOutError in module classify.exe at "),
              std::string::npos);
    // WrittenTo joins both writes, so the message's own line end is followed by the closing one.
    EXPECT_NE(report.find("\r\n" + c.message + ".\r\n\r\n"), std::string::npos);
  }
}

// With exit code 1 a failed flush is not reported, unlike at a normal end; the code just stays
// pending.
TEST_F(FailureTest, ShutDownAfterAReportKeepsExitCodeOne) {
  WriteText(process.streams, "x");
  state.write_errors = {232};
  EXPECT_EQ(fake::RunProgram([this] { ShutDown(process, 1); }), 1);
  EXPECT_EQ(fake::WrittenTo(kError), "");
  EXPECT_EQ(process.streams.pending, 232);
}

}  // namespace
}  // namespace classify
