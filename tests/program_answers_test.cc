// The real program's answers, run as a child process with real pipes, files,
// a reset connection and a pseudo-terminal: the answers and the reports, the
// options, the flushing, and the messages file beside it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_cases.h"
#include "program_runner.h"

namespace classify::test {
namespace {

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

TEST(ProgramTest, BothFailuresAreReportedAndNothingIsWritten) {
  for (const InputFailure& failure : kInputFailures) {
    for (const char* input : failure.inputs) {
      for (Stream out : {Stream::kPipe, Stream::kFile}) {
        ChildResult result = RunClassify(input, Stream::kPipe, out);
        ExpectReport(result, failure.class_name, failure.message, "classify",
                     input);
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
    ExpectReport(result, "EInOutError", c.on_linux, "classify", c.name);
    EXPECT_EQ(result.out, "") << c.name;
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
  if (listener < 0) {
    ADD_FAILURE() << "no socket: " << errno;
    return -1;
  }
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

TEST(ProgramTest, AnswersALoneHelpOrVersionAndIgnoresOtherArguments) {
  for (const OptionCase& c : kOptionCases) {
    ChildOptions options;
    options.input = "3 5 2\n\n";
    options.arguments = c.arguments;
    ChildResult result = RunBuilt(kProgram, options);
    EXPECT_EQ(result.exit_code, 0) << c.arguments[0];
    EXPECT_EQ(result.out.substr(0, c.output.size()), c.output)
        << c.arguments[0];
    EXPECT_EQ(result.err, "") << c.arguments[0];
  }
  ChildOptions options;
  options.arguments = {"--help"};
  std::string usage = RunBuilt(kProgram, options).out;
  EXPECT_NE(usage.find("--version  show the version\r\n"), std::string::npos);
}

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
    ChildResult result = RunBuilt(program, options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.output)))
        << result.err;
  }
}

TEST(ProgramTest, ReadsItsMessagesFileWithStandardInputClosed) {
  // The file is then opened as descriptor 0, the first free one: it is the
  // file's, whatever standard input was.
  TempDir dir;
  std::string program = CopyOfProgram(dir);
  static_cast<void>(dir.Write("classify.messages", "io-error=Помилка %d\n"));
  ChildOptions options;
  options.in = Stream::kClosed;
  ChildResult result = RunBuilt(program, options);
  EXPECT_TRUE(std::regex_match(
      result.err,
      std::regex(ReportPattern("EInOutError", "Помилка 104\\.", "classify"))))
      << result.err;
  EXPECT_EQ(result.exit_code, 1);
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

// The README's first example as a terminal shows it: each command's input,
// then what it writes to either stream without the CRs, and the exit code
// where the command echoes it. A report's offset is that of the build the
// example was copied from, the release build by g++ 12 on x86-64; another
// compiler or processor puts the check elsewhere, and there any eight
// hexadecimal digits stand for it.
TEST(ProgramTest, AnswersAsTheReadmesFirstExampleShows) {
  std::istringstream readme(ReadFile(kSourceDir + "/README.md"));
  struct Command {
    std::string input;
    bool echoes_exit_code;
    std::string shown;
  };
  std::vector<Command> commands;
  std::string line;
  while (std::getline(readme, line) && line != "```console") {
  }
  const std::regex command(R"(^\$ printf '([^']*)' \| classify(.*)$)");
  std::smatch parts;
  while (std::getline(readme, line) && line != "```") {
    if (std::regex_match(line, parts, command)) {
      std::string input =
          std::regex_replace(parts[1].str(), std::regex(R"(\\n)"), "\n");
      commands.push_back({input, parts[2] == "; echo \"exit $?\"", ""});
    } else {
      ASSERT_FALSE(commands.empty()) << line;
      commands.back().shown += line + "\n";
    }
  }
  ASSERT_FALSE(commands.empty()) << "no console example in the README";
  const std::regex offset(" at [0-9A-F]{8}\\.");
  for (const Command& c : commands) {
    ChildResult result = RunClassify(c.input);
    std::string shown = result.out + result.err;
    if (c.echoes_exit_code) {
      shown += "exit " + std::to_string(result.exit_code) + "\n";
    }
    shown = std::regex_replace(shown, std::regex("\r\n"), "\n");
    if (CLASSIFY_BUILD_OF_THE_README) {
      EXPECT_EQ(shown, c.shown) << c.input;
    } else {
      EXPECT_EQ(std::regex_replace(shown, offset, " at OFFSET."),
                std::regex_replace(c.shown, offset, " at OFFSET."))
          << c.input;
    }
  }
}

}  // namespace
}  // namespace classify::test
