// Runs a program as a child process with its standard streams set up the way
// a test asks: pipes, regular files, /dev/full, closed descriptors, a pipe
// whose reader has gone, or a pseudo-terminal.
#pragma once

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
};

struct ChildOptions {
  std::string input;
  Stream in = Stream::kPipe;
  Stream out = Stream::kPipe;
  bool error_into_output =
      false;  // standard error shares standard output's pipe
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int timeout_seconds = 20;
};

struct ChildResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timed_out = false;
};

ChildResult RunChild(const std::string& program, const ChildOptions& options);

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

// The output of a shell command.
std::string CommandOutput(const std::string& command);

}  // namespace classify::test
