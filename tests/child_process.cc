/*
 * Starts a program under test with chosen descriptors 0, 1 and 2, feeds it input and collects what
 * it writes and how it ended. RunChild does the whole job: it builds the streams, forks, serves
 * them from one poll loop under a deadline, then reaps the child. StartChild forks and returns at
 * once, leaving the caller to reap the child through ExitCode or StillRunning. Both go through
 * ExecChild, which rearranges descriptors and environment in the forked process. Temporary
 * folders, a raw pseudo-terminal and read-to-end helpers support them.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace classify::test {
namespace {

// Resetting to -1 makes a second call harmless, so a Pipe end closed by hand is not closed again
// by the destructor.
void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

int OpenOrThrow(const std::string& path, int flags) {
  int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor < 0) throw std::runtime_error("open " + path);
  return descriptor;
}

// Makes sources[i] the child's descriptor i, or leaves i closed for -1.
[[noreturn]] void ExecChild(const std::string& program, const int sources[3],
                            const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment,
                            const ChildOptions* parent = nullptr) {
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    // Copies go to 10 or above first, so that no dup2 below overwrites a source still needed: with
    // sources {1, 0, 2}, putting 1 onto 0 directly would lose the old 0. It also means dup2 never
    // gets two equal numbers, which would leave close-on-exec set.
    moved[i] = sources[i] < 0 ? -1 : fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
  }
  for (int i = 0; i < 3; ++i) {
    if (moved[i] < 0) {
      close(i);
    } else {
      dup2(moved[i], i);
    }
  }
  // Drops the high copies and everything else inherited. It comes before prepare, so descriptors
  // that prepare opens are not swept away.
  closefrom(3);
  if (parent != nullptr && parent->prepare) parent->prepare();
  std::vector<char*> argv;
  if (parent == nullptr || !parent->without_arguments) {
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  auto overridden = [&](const char* variable) {
    return std::ranges::any_of(environment, [&](const std::string& own) {
      // The name keeps its '=', so "PATH=/x" replaces PATH but not PATH_INFO. Each entry needs an
      // '='.
      std::string_view name(own.data(), own.find('=') + 1);
      return std::string_view(variable).starts_with(name);
    });
  };
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!overridden(*variable)) envp.push_back(*variable);
  }
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
  // the test process, and the parent sees code 127.
  _exit(127);
}

}  // namespace

Pipe::Pipe() {
  if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
}

Pipe::~Pipe() {
  CloseRead();
  CloseWrite();
}

void Pipe::CloseRead() {
  CloseIfOpen(ends_[0]);
}

void Pipe::CloseWrite() {
  CloseIfOpen(ends_[1]);
}

// The caller's own copies of the sources stay open; a pipe's reader sees its end only after the
// caller closes its writing end too.
pid_t StartChild(const std::string& program, const int sources[3],
                 const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment) {
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) ExecChild(program, sources, arguments, environment);
  return child;
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  // The child may stop reading before we stop writing.
  signal(SIGPIPE, SIG_IGN);
  TempDir files;
  ChildResult result;

  // The ends the parent keeps; the child's own are closed once it runs.
  int to_input = -1;
  int from_output = -1;
  int from_error = -1;
  int sources[3] = {-1, -1, -1};
  std::optional<Pipe> input;
  std::optional<Pipe> output;
  Pipe error;
  switch (options.in) {
    case Stream::kPipe:
      input.emplace();
      sources[0] = input->read();
      // A blocking write of a large input could stall while the child itself waits for its output
      // to be read. Only the writing end is affected; the child's reads still block.
      fcntl(input->write(), F_SETFL, O_NONBLOCK);
      to_input = input->write();
      break;
    case Stream::kFile:
      sources[0] = OpenOrThrow(files.Write("in", options.input), O_RDONLY);
      break;
    case Stream::kDirectory:
      sources[0] = OpenOrThrow(files.path(), O_RDONLY | O_DIRECTORY);
      break;
    case Stream::kWriteOnly:
      sources[0] = OpenOrThrow("/dev/null", O_WRONLY);
      break;
    default:
      break;
  }
  std::string out_path = files.path() + "/out";
  // Declared outside the switch so that its writing end is still open at the fork.
  std::optional<Pipe> orphan;
  switch (options.out) {
    case Stream::kPipe:
      output.emplace();
      sources[1] = output->write();
      from_output = output->read();
      break;
    case Stream::kFile:
      sources[1] = OpenOrThrow(out_path, O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case Stream::kDevFull:
      sources[1] = OpenOrThrow("/dev/full", O_WRONLY);
      break;
    case Stream::kNoReader:
      orphan.emplace();
      orphan->CloseRead();
      sources[1] = orphan->write();
      break;
    default:
      break;
  }
  sources[2] = error.write();
  from_error = error.read();

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ExecChild(program, sources, options.arguments, options.environment,
              &options);
  }

  // The child's ends belong to the child now.
  if (input) input->CloseRead();
  // While the parent held a writing end, its reads would never report the end and the loop would
  // run to the deadline.
  if (output) output->CloseWrite();
  if (orphan) orphan->CloseWrite();
  error.CloseWrite();
  if (options.in == Stream::kFile || options.in == Stream::kDirectory ||
      options.in == Stream::kWriteOnly) {
    close(sources[0]);
  }
  if (options.out == Stream::kFile || options.out == Stream::kDevFull) {
    close(sources[1]);
  }

  std::size_t written = 0;
  auto close_input = [&] {
    if (input) input->CloseWrite();
    to_input = -1;
  };
  if (to_input >= 0 && options.input.empty()) close_input();
  // One deadline covers the whole exchange; it does not restart when data arrives.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(options.timeout_seconds);
  while (to_input >= 0 || from_output >= 0 || from_error >= 0) {
    // poll skips negative descriptors and leaves their revents at 0, so a finished stream simply
    // stays here as -1.
    pollfd watched[3] = {{to_input, POLLOUT, 0},
                         {from_output, POLLIN, 0},
                         {from_error, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      kill(child, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (poll(watched, 3, static_cast<int>(left)) < 0) continue;
    // Any event counts, including the error raised when the child has closed its input: the write
    // then fails and the input is closed. A write may be partial: if 65536 of 200000 bytes are
    // taken, the next one offers the remaining 134464.
    if (watched[0].revents != 0) {
      ssize_t put = write(to_input, options.input.data() + written,
                          options.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == options.input.size()) close_input();
    }
    int* readers[2] = {&from_output, &from_error};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts as well as data; remaining bytes are read first, and the read that gives
      // 0 retires the stream.
      if (watched[i + 1].revents == 0) continue;
      char chunk[65536];
      ssize_t got = read(*readers[i], chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        *readers[i] = -1;  // closed with its pipe
      }
    }
  }

  int status = 0;
  // Also reaps a child killed at the deadline, which reports signal 9 and keeps exit_code at -1 if
  // the kill ended it.
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Must happen before returning, when the folder is removed.
  if (options.out == Stream::kFile) result.out = ReadFile(out_path);
  return result;
}

Terminal::Terminal() {
  termios raw = {};
  // Raw mode has no echo, so typed bytes do not come back through Screen.
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
}

Terminal::~Terminal() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void Terminal::Type(const std::string& bytes) const {
  if (write(master_, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("typing on the terminal");
  }
}

// The wait restarts with each chunk, and the result may exceed `expected`, since a chunk is kept
// whole. With 0 expected it still waits once, which can show that nothing appears.
std::string Terminal::Screen(std::size_t expected, int milliseconds) const {
  std::string shown;
  do {
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) break;
    char chunk[256];
    ssize_t got = read(master_, chunk, sizeof chunk);
    if (got <= 0) break;
    shown.append(chunk, static_cast<std::size_t>(got));
  } while (shown.size() < expected);
  return shown;
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "classify-test-XXXXXX")
          .string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports failures without throwing a filesystem error from the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name,
                           const std::string& bytes) const {
  std::string path = path_ + "/" + name;
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // handed out.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string ReadUntilEnd(int descriptor) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Captures standard output only; a failed popen looks like a command that printed nothing.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  std::size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    output.append(chunk, got);
  pclose(pipe);
  return output;
}

int ExitCode(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The call that finds the child ended also reaps it, so its status is no longer available to
// ExitCode.
bool StillRunning(pid_t child) {
  return waitpid(child, nullptr, WNOHANG) == 0;
}

}  // namespace classify::test
