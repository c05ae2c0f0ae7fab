// Runs a program as a child process with its standard streams set up the way
// a test asks: pipes, regular files, /dev/full, closed descriptors, a pipe
// whose reader has gone, or a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace classify::test {

enum class Stream {
  kPipe,       // a pipe to or from the test
  kFile,       // a regular file
  kClosed,     // the descriptor is not open
  kDevFull,    // writes fail with "no space left"
  kNoReader,   // a pipe whose reading end is already closed
  kDirectory,  // a directory: reads fail
  kWriteOnly,  // open for writing alone: reads fail, as on a closed one
};

struct ChildOptions {
  std::string input;
  Stream in = Stream::kPipe;
  Stream out = Stream::kPipe;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // NAME=VALUE, over the test's own
  int timeout_seconds = 20;
  // What a parent may do to the process it starts: run in the child, with
  // its standard streams in place, just before the program is started.
  std::function<void()> prepare;
  bool without_arguments = false;  // not even the program's name: argc 0
};

struct ChildResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timed_out = false;
};

ChildResult RunChild(const std::string& program, const ChildOptions& options);

// A pipe whose ends are closed when this goes away, or earlier by hand.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  [[nodiscard]] int read() const { return ends_[0]; }
  [[nodiscard]] int write() const { return ends_[1]; }
  void CloseRead();
  void CloseWrite();

 private:
  int ends_[2] = {-1, -1};
};

// Starts program with sources[i] as its descriptor i, or i closed for -1, and
// nothing else open.
pid_t StartChild(const std::string& program, const int sources[3],
                 const std::vector<std::string>& arguments = {},
                 const std::vector<std::string>& environment = {});

// A pseudo-terminal in raw mode, so that the bytes are seen as written.
class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  [[nodiscard]] int master() const { return master_; }
  [[nodiscard]] int slave() const { return slave_; }
  void Type(const std::string& bytes) const;

  // Reads from the terminal until it has shown `expected` bytes, or nothing
  // more came for a while.
  [[nodiscard]] std::string Screen(std::size_t expected,
                                   int milliseconds = 5000) const;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// A temporary folder, removed with everything in it when this goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string Write(const std::string& name,
                                  const std::string& bytes) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// Everything that comes out of a descriptor until its end.
std::string ReadUntilEnd(int descriptor);

// The output of a shell command.
std::string CommandOutput(const std::string& command);

// Waits for a child and gives its exit code, -1 when a signal ended it.
int ExitCode(pid_t child);

// True while a child has not ended.
bool StillRunning(pid_t child);

}  // namespace classify::test
