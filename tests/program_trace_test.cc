// The real program watched as it runs: where its reports' offsets lead in
// the source, the system calls it makes (strace here, QEMU's trace for every
// processor), when it looks for its messages file, and a debugger's view of
// its division fault.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "binary_tools.h"
#include "child_process.h"
#include "platform/platform.h"
#include "program_cases.h"
#include "program_runner.h"

namespace classify::test {
namespace {

// Where in the source an offset from a report lies; `back` bytes before it
// for a return address, which lies after its call.
std::string SourceOf(const std::string& report, std::uint64_t back) {
  return SourceAt(kAddr2line, kProgram,
                  ReportOffset(report) + ImageBase(kProgram) - back);
}

// How instructions are aligned: a report's offset is an instruction's
// address, never one inside an instruction or one with a mark in its low
// bits (Thumb code marks its return addresses with bit 0).
constexpr std::uint64_t kInstructionAlignment = CLASSIFY_INSTRUCTION_ALIGNMENT;

TEST(ProgramTest, ReportOffsetsPointAtTheFailingSourceLine) {
  // A division fault is reported at the dividing instruction itself; where
  // the processor does not trap, at the program's own check just before it,
  // whose call the offset follows.
  ChildResult division = RunClassify("1 2 0\n\n");
  ASSERT_EQ(division.exit_code, 1);
  if (platform::kDivisionTraps) {
    EXPECT_EQ(SourceOf(division.err, 0),
              MainRoutineLine(kSourceDir, "dividend / divisor"))
        << division.err;
  } else {
    EXPECT_EQ(
        SourceOf(division.err, 1),
        MainRoutineLine(kSourceDir, "DivisionByZero(), AddressAfterThisCall()"))
        << division.err;
  }

  // A check is reported just after its call: one byte back lies in the call.
  ChildResult bad_number = RunClassify("x 2 3\n\n");
  ASSERT_EQ(bad_number.exit_code, 1);
  EXPECT_EQ(
      SourceOf(bad_number.err, 1),
      MainRoutineLine(kSourceDir, "CheckIo(process);", "SkipLine(streams);"))
      << bad_number.err;

  for (const ChildResult* report : {&division, &bad_number}) {
    EXPECT_EQ(ReportOffset(report->err) % kInstructionAlignment, 0U)
        << report->err;
  }
}

TEST(ProgramTest, ReadsAsTheInputNeedsAndWritesAPipeOnce) {
  SKIP_WHEN_EMULATED("strace");
  struct Case {
    std::string input;
    std::vector<std::string> traffic;
  };
  const std::string line(200, ' ');
  const Case cases[] = {
      {"3 5 2\r\n\r\n",
       {R"(read(0, "3 5 2\r\n\r\n", 128) = 9)",
        R"(write(1, "2Kvadratna\r\n", 12) = 12)"}},
      // A long first line takes one 128-byte read after another.
      {"1 2 3" + line + "\n\n",
       {"read(0, ..., 128) = 128", "read(0, ..., 128) = 79",
        R"(write(1, "0pryamokutna\r\n", 14) = 14)"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string trace = dir.path() + "/trace";
    ChildOptions options;
    options.input = c.input;
    options.in = Stream::kFile;
    options.arguments = {"-qq",   "-e",         "trace=read,write",
                         "-e",    "abbrev=all", "-s",
                         "16",    "-o",         trace,
                         kProgram};
    ChildResult result = RunChild("/usr/bin/strace", options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The calls on the standard streams; long strings are cut to "...".
    std::vector<std::string> traffic;
    std::istringstream lines(ReadFile(trace));
    std::regex standard(R"(^(read|write)\([012], .*)");
    for (std::string call; std::getline(lines, call);) {
      if (!std::regex_match(call, standard)) continue;
      call = std::regex_replace(call, std::regex(" +"), " ");
      call = std::regex_replace(call, std::regex(R"("[^"]*"\.\.\.)"), "...");
      traffic.push_back(call);
    }
    EXPECT_EQ(traffic, c.traffic);
  }
}

// A normal run's system calls after the start-up, by name and first argument:
// the signals it relies on, reading standard input, binding standard output
// by its file's type, one write, and the exit. Whether a standard
// descriptor is open is told by the first call on it. A 32-bit processor
// asks for a file's type with the call that takes 64-bit file sizes.
constexpr bool k32Bit = sizeof(void*) == 4;

// The calls of a trace, each by its name and first argument ("read(0"), as
// strace writes them ("read(0, ...") and as QEMU's user mode does, after the
// process's number ("1234 read(0,..."). What a descriptor's file is, a C
// library asks by fstat or, in older releases, by newfstatat with an empty
// path, and a kernel without newfstatat (LoongArch's before 6.11) is asked
// by statx: the same question, named here as newfstatat.
std::vector<std::string> CallsOf(const std::string& trace) {
  std::vector<std::string> calls;
  std::istringstream lines(trace);
  std::smatch call;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, call,
                          std::regex(R"(^(?:\d+ )?(\w+)\(([^,)]*))"))) {
      std::string name = call[1].str();
      if (name == "fstat" || name == "statx") name = "newfstatat";
      calls.push_back(name + "(" + call[2].str());
    }
  }
  return calls;
}
const std::vector<std::string> kNormalRunCalls = {
    "rt_sigaction(SIGPIPE",
    "rt_sigaction(SIGXFSZ",
    "rt_sigaction(SIGFPE",
    "rt_sigprocmask(SIG_UNBLOCK",
    "read(0",
    k32Bit ? "fstatat64(1" : "newfstatat(1",
    "write(1",
    "exit_group(0"};

TEST(ProgramTest, MakesNoSystemCallItsWorkDoesNotNeed) {
  SKIP_WHEN_EMULATED("strace");
  // After the start-up: the signals it relies on, reading standard input,
  // binding standard output, one write, and the exit.
  TempDir dir;
  std::string trace = dir.path() + "/trace";
  ChildOptions options;
  options.input = "3 5 2\r\n\r\n";
  options.arguments = {"-qq", "-o", trace, kProgram};
  ASSERT_EQ(RunChild("/usr/bin/strace", options).exit_code, 0);
  std::string calls = ReadFile(trace);
  std::vector<std::string> sequence;
  for (const std::string& call :
       CallsOf(calls.substr(calls.find("rt_sigaction(SIGPIPE")))) {
    if (call.starts_with("sigaltstack(")) continue;  // the sanitizers' own
    sequence.push_back(call);
  }
  EXPECT_EQ(sequence, kNormalRunCalls) << calls;
}

#if CLASSIFY_WITHOUT_C_LIBRARY
TEST(ProgramTest, MakesNoSystemCallItsWorkDoesNotNeedInQemu) {
  // The same, from its very first call, as QEMU's user mode traces them: the
  // program's own calls on any processor, and nothing of a C library's
  // start-up before them. This machine's own program runs in QEMU for it too.
  ChildOptions options;
  options.input = "3 5 2\r\n\r\n";
  options.in = Stream::kFile;
  options.arguments = {"-strace", kProgram};
  std::string emulator(kEmulator);
  if (emulator.empty()) emulator = CLASSIFY_NATIVE_QEMU;
  ChildResult result = RunChild(emulator, options);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "2Kvadratna\r\n");
  EXPECT_EQ(CallsOf(result.err), kNormalRunCalls) << result.err;
}
#endif

TEST(ProgramTest, LooksForTheMessagesFileOnlyToReportAFailure) {
  SKIP_WHEN_EMULATED("strace");
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  struct Case {
    std::string input;
    bool looks;
  };
  const Case cases[] = {{"3 5 2\n\n", false}, {"x 5 2\n\n", true}};
  for (const Case& c : cases) {
    std::string trace = dir.path() + "/trace";
    ChildOptions options;
    options.input = c.input;
    options.arguments = {
        "-qq", "-f",  "-e",   "trace=open,openat,stat,newfstatat",
        "-o",  trace, program};
    RunChild("/usr/bin/strace", options);
    std::string calls = ReadFile(trace);
    EXPECT_EQ(calls.find("classify.messages") != std::string::npos, c.looks)
        << c.input << calls;
  }
}

TEST(ProgramTest, AWriteThatTakesNothingFailsInsteadOfWaitingForEver) {
  SKIP_WHEN_EMULATED("strace");
  // No pipe or file does it, but a device may: take nothing and say so.
  ChildOptions options;
  options.input = "3 5 2\r\n\r\n";
  options.timeout_seconds = 10;
  options.arguments = {"-qq",
                       "-o",
                       "/dev/null",
                       "-e",
                       "trace=write",
                       "-e",
                       "inject=write:retval=0:when=1",
                       kProgram};
  ChildResult result = RunChild("/usr/bin/strace", options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(std::regex_match(
      result.err,
      std::regex(ReportPattern("EInOutError", "I/O error 29\\.", "classify"))))
      << result.err;
}

#if CLASSIFY_WITHOUT_C_LIBRARY
TEST(ProgramTest, ADebuggerFollowsTheDivisionFaultBackToTheStart) {
  SKIP_WHEN_EMULATED("gdb");
  // From the report, through the signal frame, to the division and on to the
  // entry point, where the call chain ends.
  TempDir dir;
  std::string input = dir.Write("input", "1 2 0\n\n");
  std::string trace = CommandOutput(
      "gdb -batch -nx -ex 'handle SIGFPE nostop noprint pass' "
      "-ex 'break classify::ReportDivisionFault' -ex 'run < " +
      input + "' -ex 'bt' '" + kProgram + "' 2>&1");
  std::vector<std::string> frames;
  std::istringstream lines(trace);
  std::smatch frame;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, frame,
                          std::regex(R"(^#\d+ +(?:0x[0-9a-f]+ in )?(\S+))"))) {
      frames.push_back(frame[1]);
    }
  }
  // In this order, with inlined frames between them, and nothing after the
  // entry point.
  const std::vector<std::string> expected = {"classify::ReportDivisionFault",
                                             "<signal",
                                             "classify::(anonymous",
                                             "classify::MainRoutine",
                                             "classify::StartProgram",
                                             "classify_start_linux",
                                             "_start"};
  std::size_t next = 0;
  for (const std::string& name : frames) {
    if (next < expected.size() && name.starts_with(expected[next])) ++next;
  }
  EXPECT_EQ(next, expected.size()) << trace;
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), "_start") << trace;
  EXPECT_NE(trace.find("Quotient"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Backtrace stopped"), std::string::npos) << trace;
}
#endif

}  // namespace
}  // namespace classify::test
