// The real program, run as a child process with real pipes, files, devices
// and a pseudo-terminal.
#include <arpa/inet.h>
#include <elf.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "binary_tools.h"
#include "child_process.h"
#include "program_cases.h"

namespace classify::test {
namespace {

const std::string kProgram = CLASSIFY_PROGRAM;
const std::string kSourceDir = CLASSIFY_SOURCE_DIR;
// The binary tools for the program's processor.
const std::string kObjdump = CLASSIFY_OBJDUMP;
const std::string kAddr2line = CLASSIFY_ADDR2LINE;
const std::string kNm = CLASSIFY_NM;

// The emulator that runs a program built for another processor (QEMU's user
// mode), empty when it runs here as it is: the native build defines it empty.
// NOLINTNEXTLINE(readability-redundant-string-init)
constexpr std::string_view kEmulator = CLASSIFY_EMULATOR;

// Skips a test that watches the program's own system calls or stops it in a
// debugger: inside the emulator they are the emulator's.
#define SKIP_WHEN_EMULATED(tool)                                           \
  if (!kEmulator.empty())                                                  \
  GTEST_SKIP() << (tool) << " would watch QEMU, not the program it runs; " \
               << "the same test runs on x86-64"

// Runs a program of this build, as itself or in the emulator.
ChildResult RunProgram(const std::string& program, ChildOptions options) {
  if (kEmulator.empty()) return RunChild(program, options);
  options.arguments.insert(options.arguments.begin(), program);
  return RunChild(std::string(kEmulator), options);
}

pid_t StartProgram(const std::string& program, const int sources[3]) {
  if (kEmulator.empty()) return StartChild(program, sources);
  return StartChild(std::string(kEmulator), sources, {program});
}

ChildResult RunClassify(const std::string& input, Stream in = Stream::kPipe,
                        Stream out = Stream::kPipe) {
  ChildOptions options;
  options.input = input;
  options.in = in;
  options.out = out;
  return RunProgram(kProgram, options);
}

TEST(ProgramTest, WritesTheQuotientAndItsWordThroughPipesAndFiles) {
  for (Stream in : {Stream::kPipe, Stream::kFile}) {
    for (Stream out : {Stream::kPipe, Stream::kFile}) {
      for (const Row& row : kRows) {
        ChildResult result = RunClassify(row.input, in, out);
        EXPECT_EQ(result.exit_code, 0) << row.input;
        EXPECT_EQ(result.out, row.output) << row.input;
        EXPECT_EQ(result.err, "") << row.input;
      }
    }
  }
}

void ExpectReport(const ChildResult& result, const std::string& class_name,
                  const std::string& message, const std::string& context) {
  EXPECT_EQ(result.exit_code, 1) << context;
  EXPECT_TRUE(std::regex_match(
      result.err, std::regex(ReportPattern(class_name, message, "classify"))))
      << context << ": " << result.err;
}

TEST(ProgramTest, BothFailuresAreReportedAndNothingIsWritten) {
  for (const InputFailure& failure : kInputFailures) {
    for (const char* input : failure.inputs) {
      for (Stream out : {Stream::kPipe, Stream::kFile}) {
        ChildResult result = RunClassify(input, Stream::kPipe, out);
        ExpectReport(result, failure.class_name, failure.message, input);
        EXPECT_EQ(result.out, "") << input;
        EXPECT_EQ(result.err.size(),
                  failure.fixed + std::string("classify").size());
      }
    }
  }
}

TEST(ProgramTest, UnavailableOrFailingStreamsAreReported) {
  for (const StreamFailure& c : kStreamFailures) {
    ChildResult result = RunClassify("3 5 2\r\n\r\n", c.in, c.out);
    ExpectReport(result, "EInOutError", c.on_linux, c.name);
    EXPECT_EQ(result.out, "") << c.name;
  }
}

// A copy of the program in a folder of its own, where a messages file can
// stand beside it.
std::string CopyOfProgram(const TempDir& dir) {
  std::string copy = dir.path() + "/classify";
  std::filesystem::copy_file(kProgram, copy);
  return copy;
}

// What a parent may hand a process it starts, done in the child before the
// program starts: each runs with the streams RunChild set up.
namespace inherited {

void BlockSignals(bool all) {
  sigset_t signals;
  sigemptyset(&signals);
  if (all) sigfillset(&signals);
  sigaddset(&signals, SIGFPE);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void IgnoreEverySignal() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_IGN);  // SIGKILL and SIGSTOP refuse
  }
}

// Standard input becomes a pipe that a helper process fills with the input
// once `before` has run in it, given the program's process.
void HandInputLater(void (*before)(pid_t program)) {
  std::string input = ReadUntilEnd(0);
  pid_t program = getpid();  // the same process after the exec
  int ends[2];
  if (pipe(ends) != 0) _exit(125);
  if (fork() == 0) {
    close(ends[0]);
    before(program);
    if (write(ends[1], input.data(), input.size()) < 0) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  dup2(ends[0], 0);
  close(ends[0]);
}

// Standard input and output are non-blocking, and the input comes a moment
// later, so that the first read would wait.
void NonBlockingStreams() {
  HandInputLater([](pid_t /*program*/) { usleep(200000); });
  fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
}

// Standard output appends to a file that already holds a line.
void AppendingOutput() {
  fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_APPEND);
  if (write(1, "kept\n", 5) != 5) _exit(125);
}

// Standard input is one end of a socket pair whose other end has sent the
// input and closed.
void SocketInput() {
  std::string input = ReadUntilEnd(0);
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) _exit(125);
  if (write(ends[1], input.data(), input.size()) < 0) _exit(125);
  close(ends[1]);
  dup2(ends[0], 0);
  close(ends[0]);
}

// Whether the process is blocked reading its standard input.
bool WaitsForInput(pid_t process) {
  std::ifstream call("/proc/" + std::to_string(process) + "/syscall");
  std::string number;
  std::string descriptor;
  call >> number >> descriptor;
  return number == std::to_string(SYS_read) && descriptor == "0x0";
}

// Once the program has started and waits for its input, no descriptor beyond
// the three standard ones can be opened, the messages file's included. (Set
// before the start, the limit would stop a dynamic loader first.) The helper
// sets it from outside before it hands the input over.
void NoFreeDescriptor() {
  HandInputLater([](pid_t program) {
    for (int i = 0; i < 1000 && !WaitsForInput(program); ++i) usleep(10000);
    rlimit tight = {3, 3};
    if (prlimit(program, RLIMIT_NOFILE, &tight, nullptr) != 0) _exit(1);
  });
}

}  // namespace inherited

TEST(ProgramTest, RunsTheSameWhateverStateItInherits) {
  struct State {
    const char* name;
    std::function<void()> prepare = nullptr;
    std::string output_before{};         // already in standard output
    const char* not_emulated = nullptr;  // why QEMU cannot show it
    Stream out = Stream::kPipe;
    bool without_arguments = false;
    bool messages_unreadable = false;  // its own texts stand
  };
  const State states[] = {
      {.name = "SIGFPE blocked",
       .prepare = [] { inherited::BlockSignals(false); }},
      {.name = "every signal blocked",
       .prepare = [] { inherited::BlockSignals(true); }},
      {.name = "every signal ignored", .prepare = inherited::IgnoreEverySignal},
      {.name = "argc 0, argv[0] null",
       .not_emulated = "the program QEMU starts always has a name",
       .without_arguments = true},
      {.name = "standard input and output non-blocking",
       .prepare = inherited::NonBlockingStreams},
      {.name = "standard output a file opened to append",
       .prepare = inherited::AppendingOutput,
       .output_before = "kept\n",
       .out = Stream::kFile},
      {.name = "standard input a socket", .prepare = inherited::SocketInput},
      {.name = "no descriptor free for the messages file",
       .prepare = inherited::NoFreeDescriptor,
       .not_emulated =
           "the limit would be QEMU's, which opens files of its own",
       .messages_unreadable = true},
  };
  // A translation beside the program shows whether the report could read it.
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  const Translation translated = {"Ung\xC3\xBCltige Zahl",
                                  "Division durch Null"};
  static_cast<void>(
      dir.Write("classify.messages", MessagesFile(translated, "\n")));
  struct Run {
    std::string input;
    int exit_code;
    std::string output;
    std::string class_name;  // of the report, none for a normal end
    std::string message;
    std::string translated;
  };
  const Run runs[] = {
      {"3 5 2\r\n\r\n", 0, "2Kvadratna\r\n", "", "", ""},
      {"x 5 2\n\n", 1, "", "EInOutError", "Invalid numeric input",
       translated.invalid_number},
      {"1 1 0\n", 1, "", "EDivByZero", "Division by zero", translated.division},
  };
  for (const State& state : states) {
    if (!kEmulator.empty() && state.not_emulated != nullptr) {
      std::cout << "note: not run under QEMU: " << state.name << ": "
                << state.not_emulated << "\n";
      continue;
    }
    for (const Run& run : runs) {
      ChildOptions options;
      options.input = run.input;
      options.out = state.out;
      options.prepare = state.prepare;
      options.without_arguments = state.without_arguments;
      ChildResult result = RunProgram(program, options);
      std::string context = std::string(state.name) + ": " + run.input;
      EXPECT_EQ(result.exit_code, run.exit_code)
          << context << " (signal " << result.signal << ") " << result.err;
      EXPECT_EQ(result.out, state.output_before + run.output) << context;
      std::string report;
      if (!run.class_name.empty()) {
        report = ReportPattern(
            run.class_name,
            (state.messages_unreadable ? run.message : run.translated) + "\\.",
            "classify");
      }
      EXPECT_TRUE(std::regex_match(result.err, std::regex(report)))
          << context << ": " << result.err;
    }
  }
}

TEST(ProgramTest, SkipsAFirstLineOfTensOfMegabytes) {
  std::string input = "3 5 2 ";
  input.append(std::size_t{40} << 20, ' ');
  for (std::size_t i = 7; i < input.size(); i += 997) input[i] = 'x';
  input += "\r\n\r\n";
  for (Stream in : {Stream::kPipe, Stream::kFile}) {
    ChildResult result = RunClassify(input, in);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "2Kvadratna\r\n");
  }
}

// Starts the program with the given descriptors as its standard streams.
pid_t Start(int in, int out, int err) {
  const int sources[3] = {in, out, err};
  return StartProgram(kProgram, sources);
}

int ExitCode(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StillRunning(pid_t child) {
  return waitpid(child, nullptr, WNOHANG) == 0;
}

// The program started on pipes, standard error sharing standard output's, so
// that a test can act on it while it waits for its input.
class WaitingProgram {
 public:
  explicit WaitingProgram(const std::string& program) {
    const int sources[3] = {in_.read(), out_.write(), out_.write()};
    child_ = StartProgram(program, sources);
    in_.CloseRead();
    out_.CloseWrite();
  }

  [[nodiscard]] pid_t pid() const { return child_; }

  // Waits, five seconds at most, until it waits in its first read (system
  // call 0 on x86-64, where an emulator reads for its program too; 3 on
  // i386).
  void WaitUntilItReads() const {
    std::string path = "/proc/" + std::to_string(child_) + "/syscall";
    auto reads = [&] {
      std::string now = ReadFile(path);
      return now.rfind("0 0x0,", 0) == 0 || now.rfind("3 0x0,", 0) == 0;
    };
    for (int i = 0; i < 500 && !reads(); ++i) usleep(10000);
  }

  // Gives it the input, then everything it wrote, and its exit code.
  std::string Finish(const std::string& input, int* exit_code) {
    EXPECT_EQ(write(in_.write(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    in_.CloseWrite();
    std::string written = ReadUntilEnd(out_.read());
    *exit_code = ExitCode(child_);
    return written;
  }

 private:
  Pipe in_;
  Pipe out_;
  pid_t child_ = -1;
};

TEST(ProgramTest, TerminalSeesTheAnswerBeforeTheLastLineIsAskedFor) {
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"3 5 2\r", ""},  // a CR alone ends no line: nothing is computed yet
      {"3 5 2\n", "2Kvadratna\r\n"},
      {"10 10 1\n", "10"},
  };
  for (const Case& c : cases) {
    Terminal terminal;
    pid_t child = Start(terminal.slave(), terminal.slave(), terminal.slave());
    terminal.Type(c.line);
    std::string shown =
        terminal.Screen(c.shown.size(), c.shown.empty() ? 300 : 5000);
    EXPECT_EQ(shown, c.shown) << c.line;
    EXPECT_TRUE(StillRunning(child)) << "it waits for one more line";
    terminal.Type(c.shown.empty() ? "\nlast\n" : "last\n");
    EXPECT_EQ(ExitCode(child), 0);
  }
}

TEST(ProgramTest, PipeGetsAllOutputAtExitOnly) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t child = Start(in[0], out[1], out[1]);
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(write(in[1], "3 5 2\n", 6), 6);
  pollfd ready = {out[0], POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 300), 0) << "nothing is written before the end";
  ASSERT_EQ(write(in[1], "\n", 1), 1);
  close(in[1]);
  std::string output = ReadUntilEnd(out[0]);
  close(out[0]);
  EXPECT_EQ(output, "2Kvadratna\r\n");
  EXPECT_EQ(ExitCode(child), 0);
}

// A loopback connection whose peer sent `bytes` and then reset it: a reader
// gets the bytes, and then its next read fails.
int ResetConnectionAfter(const std::string& bytes) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(listen(listener, 1), 0);
  EXPECT_EQ(
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int peer = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), length), 0);
  int reader = accept(listener, nullptr, nullptr);
  close(listener);
  EXPECT_EQ(send(peer, bytes.data(), bytes.size(), 0),
            static_cast<ssize_t>(bytes.size()));
  linger reset = {1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(peer);
  return reader;
}

TEST(ProgramTest, WaitingOutputReachesStandardOutputBeforeTheReport) {
  // The last line's read fails; the answer waiting for the pipe goes out
  // before the report, through the one pipe both streams share.
  int input = ResetConnectionAfter("3 5 2\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = Start(input, out[1], out[1]);
  close(input);
  close(out[1]);
  std::string combined = ReadUntilEnd(out[0]);
  close(out[0]);
  EXPECT_EQ(ExitCode(child), 1);
  EXPECT_TRUE(std::regex_match(
      combined,
      std::regex("2Kvadratna\r\n" +
                 ReportPattern("EInOutError", "I/O error 31\\.", "classify"))))
      << combined;
}

// The load address that offsets in the report count from: the image base of a
// position-dependent program, 0 for a position-independent one. Read by
// readelf, which knows every processor's headers and byte order.
std::uint64_t ImageBase(const std::string& path) {
  std::istringstream headers(CommandOutput("readelf -hlW '" + path + "'"));
  bool fixed = false;
  std::uint64_t lowest = UINT64_MAX;
  std::smatch load;
  for (std::string line; std::getline(headers, line);) {
    if (std::regex_search(line, std::regex(R"(^\s*Type:\s+EXEC\b)"))) {
      fixed = true;
    }
    if (std::regex_search(line, load,
                          std::regex(R"(^\s*LOAD\s+\S+\s+0x([0-9a-f]+))"))) {
      lowest =
          std::min<std::uint64_t>(lowest, std::stoull(load[1], nullptr, 16));
    }
  }
  return fixed ? lowest : 0;
}

// Where in the source an offset from a report lies; `back` bytes before it
// for a return address, which lies after its call.
std::string SourceOf(const std::string& report, std::uint64_t back) {
  return SourceAt(kAddr2line, kProgram,
                  ReportOffset(report) + ImageBase(kProgram) - back);
}

// Processors whose divide instruction traps on a zero divisor (x86), and
// those that give a number instead (64-bit ARM gives 0); and how each
// divides. 32-bit ARM may have no divide instruction: a helper of the
// compiler's divides there.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kDivisionTraps = true;
const std::regex kDivide(R"(\bidiv)");
#else
constexpr bool kDivisionTraps = false;
const std::regex kDivide(
    R"(\bsdiv\b|<__divsi3>|<__aeabi_idiv>|\bdivw\b|\bdsgr\b|\bdsgfr\b)");
#endif

// How instructions are aligned: a report's offset is an instruction's
// address, never one inside an instruction or one with a mark in its low
// bits (Thumb code marks its return addresses with bit 0).
#if defined(__aarch64__) || defined(__powerpc64__)
constexpr std::uint64_t kInstructionAlignment = 4;
#elif defined(__arm__) || defined(__riscv) || defined(__s390x__)
constexpr std::uint64_t kInstructionAlignment = 2;
#else
constexpr std::uint64_t kInstructionAlignment = 1;
#endif

TEST(ProgramTest, ReportOffsetsPointAtTheFailingSourceLine) {
  // A division fault is reported at the dividing instruction itself; where
  // the processor does not trap, at the program's own check just before it,
  // whose call the offset follows.
  ChildResult division = RunClassify("1 2 0\n\n");
  ASSERT_EQ(division.exit_code, 1);
  if (kDivisionTraps) {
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

TEST(ProgramTest, DividesInTheProcessorAndChecksWhereItDoesNotTrap) {
  // On x86 a zero divisor must reach the divide instruction to fault, and
  // nothing else reports it. Elsewhere the division gives a number, so the
  // program checks the divisor itself and never depends on a trap.
  std::string function =
      Disassembly(kObjdump, kProgram,
                  "classify::(anonymous "
                  "namespace)::Quotient(classify::Process&, int, int)");
  ASSERT_FALSE(function.empty());
  bool checks = function.find("ReportFailure") != std::string::npos;
  EXPECT_TRUE(std::regex_search(function, kDivide)) << function;
  EXPECT_EQ(checks, !kDivisionTraps) << function;
}

TEST(ProgramTest, AnswersALoneHelpOrVersionAndIgnoresOtherArguments) {
  for (const OptionCase& c : kOptionCases) {
    ChildOptions options;
    options.input = "3 5 2\n\n";
    options.arguments = c.arguments;
    ChildResult result = RunProgram(kProgram, options);
    EXPECT_EQ(result.exit_code, 0) << c.arguments[0];
    EXPECT_EQ(result.out.substr(0, c.output.size()), c.output)
        << c.arguments[0];
    EXPECT_EQ(result.err, "") << c.arguments[0];
  }
  ChildOptions options;
  options.arguments = {"--help"};
  std::string usage = RunProgram(kProgram, options).out;
  EXPECT_NE(usage.find("--version  show the version\r\n"), std::string::npos);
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
// the signals it relies on, binding and reading standard input, binding
// standard output, one write, and the exit. A 32-bit processor checks a
// descriptor and its file with the calls that take 64-bit file sizes.
constexpr bool k32Bit = sizeof(void*) == 4;
const std::vector<std::string> kNormalRunCalls = {
    "rt_sigaction(SIGPIPE",
    "rt_sigaction(SIGXFSZ",
    "rt_sigaction(SIGFPE",
    "rt_sigprocmask(SIG_UNBLOCK",
    k32Bit ? "fcntl64(0" : "fcntl(0",
    "read(0",
    k32Bit ? "fcntl64(1" : "fcntl(1",
    k32Bit ? "fstatat64(1" : "newfstatat(1",
    "write(1",
    "exit_group(0"};

TEST(ProgramTest, MakesNoSystemCallItsWorkDoesNotNeed) {
  SKIP_WHEN_EMULATED("strace");
  // After the start-up: the signals it relies on, binding and reading
  // standard input, binding standard output, one write, and the exit.
  TempDir dir;
  std::string trace = dir.path() + "/trace";
  ChildOptions options;
  options.input = "3 5 2\r\n\r\n";
  options.arguments = {"-qq", "-o", trace, kProgram};
  ASSERT_EQ(RunChild("/usr/bin/strace", options).exit_code, 0);
  std::string calls = ReadFile(trace);
  std::istringstream lines(calls.substr(calls.find("rt_sigaction(SIGPIPE")));
  std::vector<std::string> sequence;
  std::smatch call;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, call, std::regex(R"(^(\w+)\(([^,)]*))"))) {
      continue;
    }
    if (call[1] == "sigaltstack") continue;  // the sanitizers' own
    sequence.push_back(call[1].str() + "(" + call[2].str());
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
  if (emulator.empty()) emulator = "/usr/bin/qemu-x86_64-static";
  ChildResult result = RunChild(emulator, options);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "2Kvadratna\r\n");
  std::vector<std::string> sequence;
  std::istringstream lines(result.err);
  std::smatch call;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, call, std::regex(R"(^\d+ (\w+)\(([^,)]*))"))) {
      sequence.push_back(call[1].str() + "(" + call[2].str());
    }
  }
  EXPECT_EQ(sequence, kNormalRunCalls) << result.err;
}
#endif

TEST(ProgramTest, ReportsInTheLanguageOfAFileBesideTheProgram) {
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  // On Linux the texts reach the report as they are.
  const Translation ukrainian = {"Невірне число", "Ділення на нуль"};
  static_cast<void>(
      dir.Write("classify.messages", MessagesFile(ukrainian, "\n")));
  for (const Row& c : TranslatedReports(ukrainian, "classify")) {
    ChildOptions options;
    options.input = c.input;
    ChildResult result = RunProgram(program, options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.output)))
        << result.err;
  }
}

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

TEST(ProgramTest, ReportsItsOwnNameAndOffsetWithoutProc) {
  // A mount namespace of its own whose /proc is empty, as in a chroot or a
  // container without it: the report must still name the program and give
  // the offset a tool can map back, and the translation beside it is used.
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  static_cast<void>(
      dir.Write("classify.messages", "division-by-zero=Ділення на нуль\n"));
  struct Case {
    std::string input;
    std::string report;
  };
  const Case cases[] = {
      {"x 2 3\n\n",
       ReportPattern("EInOutError", "Invalid numeric input\\.", "classify")},
      {"1 2 0\n\n",
       ReportPattern("EDivByZero", "Ділення на нуль\\.", "classify")},
  };
  // Its name is found past the environment on its start stack: with the
  // test's own environment, and with an odd and an even number of
  // variables, so that a walk that misses every second one shows.
  const std::vector<std::string> environments[] = {
      {}, {"env", "-i", "A=1"}, {"env", "-i", "A=1", "B=2"}};
  for (const Case& c : cases) {
    ChildOptions options;
    options.input = c.input;
    ChildResult normal = RunProgram(program, options);
    for (const std::vector<std::string>& environment : environments) {
      options.arguments = {"-m", "sh", "-c",
                           R"(mount -t tmpfs none /proc && exec "$@")", "sh"};
      options.arguments.insert(options.arguments.end(), environment.begin(),
                               environment.end());
      options.arguments.push_back(kEmulator.empty() ? program
                                                    : std::string(kEmulator));
      if (!kEmulator.empty()) options.arguments.push_back(program);
      ChildResult hidden = RunChild("/usr/bin/unshare", options);
      std::string context = c.input + " " + std::to_string(environment.size());
      EXPECT_EQ(hidden.exit_code, 1) << context;
      // The sanitizers' runtime warns of its own without /proc first.
      std::string report = hidden.err.substr(
          std::min(hidden.err.find("Exception "), hidden.err.size()));
      EXPECT_TRUE(std::regex_match(report, std::regex(c.report)))
          << context << hidden.err;
      EXPECT_EQ(report, normal.err) << context;
    }
  }
}

TEST(ProgramTest, AProgramReplacedWhileItWaitsKeepsItsNameAndMessages) {
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  static_cast<void>(
      dir.Write("classify.messages", "invalid-numeric-input=Невірне число\n"));
  WaitingProgram waiting(program);
  // Wait until it runs from its file, then upgrade the file under it.
  waiting.WaitUntilItReads();
  std::filesystem::remove(program);
  std::filesystem::copy_file(kProgram, program);
  int exit_code = -1;
  std::string combined = waiting.Finish("x 2 3\n\n", &exit_code);
  EXPECT_EQ(exit_code, 1);
  EXPECT_TRUE(std::regex_match(
      combined,
      std::regex(ReportPattern("EInOutError", "Невірне число\\.", "classify"))))
      << combined;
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

// The bytes a line of a disassembly takes from the stack for a frame, if it
// makes one: x86 subtracts from esp or rsp (in hexadecimal as GNU objdump
// writes it, in decimal as LLVM's does); 64-bit ARM subtracts from sp (in
// pages when it says "lsl #12") or stores a pair below it; 32-bit ARM
// subtracts from sp; RISC-V adds a negative number to sp; IBM Z moves r15
// down; POWER stores r1 below itself.
std::uint64_t FrameSize(const std::string& line) {
  struct Form {
    std::regex pattern;
    int base;
  };
  static const Form kForms[] = {
      {std::regex(R"(sub\s+\$0x([0-9a-f]+),%[er]sp)"), 16},
      {std::regex(R"(sub[lq]\s+\$(\d+), %[er]sp)"), 10},  // LLVM's objdump
      {std::regex(R"(sub\s+sp, sp, #0x([0-9a-f]+)(, lsl #12)?)"), 16},
      {std::regex(R"(stp\s+\w+, \w+, \[sp, #-(\d+)\]!)"), 10},
      {std::regex(R"(sub(?:\.w|w)?\s+sp, (?:sp, )?#(\d+))"), 10},
      {std::regex(R"(addi?\s+sp,sp,-(\d+))"), 10},
      {std::regex(R"((?:lay\s+%r15,-(\d+)\(%r15\))|(?:aghi\s+%r15,-(\d+)))"),
       10},
      {std::regex(R"(stdu\s+r1,-(\d+)\(r1\))"), 10},
  };
  std::smatch match;
  for (const Form& form : kForms) {
    if (!std::regex_search(line, match, form.pattern)) continue;
    std::string digits = match[1].matched ? match[1].str() : match[2].str();
    std::uint64_t size = std::stoull(digits, nullptr, form.base);
    if (form.base == 16 && match[2].matched) size <<= 12;
    return size;
  }
  return 0;
}

TEST(ProgramTest, NoFunctionOfOursNeedsMuchStack) {
  // The failure path must run wherever the normal path runs: under a small
  // stack limit too. No frame of ours may hold a buffer as large as a path.
  // Only the functions' names and the lines that may make a frame, sorted
  // out by grep: a test in an emulator is slow to read a whole disassembly.
  std::istringstream code(
      CommandOutput(kObjdump + " -d -C --no-show-raw-insn '" + kProgram +
                    "' | grep -E '^[0-9a-f]+ <|sub|stp|add|lay|aghi|stdu'"));
  std::string function;
  std::smatch match;
  int frames = 0;
  for (std::string line; std::getline(code, line);) {
    if (std::regex_search(line, match, std::regex(R"(^[0-9a-f]+ <(.*)>:$)"))) {
      function = match[1];
    } else if (function.find("classify::") != std::string::npos) {
      std::uint64_t size = FrameSize(line);
      if (size == 0) continue;
      ++frames;
      EXPECT_LT(size, 1024U) << function << ": " << line;
    }
  }
  EXPECT_FALSE(function.empty());
  // A pattern that never matched would pass whatever the frames were.
  EXPECT_GT(frames, 0);
}

TEST(ProgramTest, ASignalSentWhileItWaitsChangesNothing) {
  // SIGFPE from another process is no division fault: the program goes on
  // waiting, however often it comes.
  WaitingProgram waiting(kProgram);
  waiting.WaitUntilItReads();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(kill(waiting.pid(), SIGFPE), 0);
    usleep(20000);
  }
  int exit_code = -1;
  std::string output = waiting.Finish("3 5 2\n\n", &exit_code);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(output, "2Kvadratna\r\n");
}

#if CLASSIFY_WITHOUT_C_LIBRARY
TEST(ProgramTest, NeedsNothingAtStartUpThatIsNotThere) {
  // Without a C library nothing would load an interpreter, set up
  // thread-local storage or run constructors, and nothing may be left to
  // link: such a program would crash, or run with data silently zero.
  std::string segments = CommandOutput("readelf -lW '" + kProgram + "'");
  EXPECT_EQ(segments.find("INTERP"), std::string::npos) << segments;
  EXPECT_EQ(segments.find("TLS"), std::string::npos) << segments;
  std::string sections = CommandOutput("readelf -SW '" + kProgram + "'");
  for (const char* section :
       {".interp", ".init_array", ".fini_array", ".preinit_array", ".ctors",
        ".dtors", ".tdata", ".tbss"}) {
    EXPECT_EQ(sections.find(std::string(section) + " "), std::string::npos)
        << section;
  }
  EXPECT_EQ(CommandOutput(kNm + " -u '" + kProgram + "'"), "");
  // It is loaded at a random address, and nothing would relocate a pointer
  // held in its data, or one that code reaches its data through: there may
  // be none, on any processor.
  std::string relocations = CommandOutput("readelf -rW '" + kProgram + "'");
  EXPECT_EQ(relocations.find("R_X86_64"), std::string::npos) << relocations;
  EXPECT_NE(relocations.find("There are no relocations"), std::string::npos)
      << relocations;
  // Nothing of a C library, which the compiler's helpers may ask for.
  std::string symbols = CommandOutput(kNm + " '" + kProgram + "'");
  EXPECT_EQ(symbols.find(" raise"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find(" abort"), std::string::npos) << symbols;
}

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
    if (next < expected.size() && name.rfind(expected[next], 0) == 0) ++next;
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
