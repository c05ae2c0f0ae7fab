// The real program under whatever state a parent hands it: blocked or
// ignored signals, no arguments, non-blocking or odd standard streams, no
// free descriptor, no /proc, and a signal sent while it waits.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_cases.h"
#include "program_runner.h"

namespace classify::test {
namespace {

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
    // Already in standard output. The braces keep g++ from warning of a
    // member left out of a row.
    std::string output_before{};  // NOLINT(readability-redundant-member-init)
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
      ChildResult result = RunBuilt(program, options);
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
    ChildResult normal = RunBuilt(program, options);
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

}  // namespace
}  // namespace classify::test
