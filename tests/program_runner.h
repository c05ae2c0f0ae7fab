// The real program of this build, run as a child process: as itself, or in
// the emulator that runs a program built for another processor. Shared by
// the end-to-end tests, which are split by theme: answers and options
// (program_answers_test.cc), inherited state (program_inherited_test.cc),
// traces and offsets (program_trace_test.cc) and binary inspection
// (program_binary_test.cc).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "child_process.h"

namespace classify::test {

inline const std::string kProgram = CLASSIFY_PROGRAM;
inline const std::string kSourceDir = CLASSIFY_SOURCE_DIR;
// The binary tools for the program's processor.
inline const std::string kObjdump = CLASSIFY_OBJDUMP;
inline const std::string kAddr2line = CLASSIFY_ADDR2LINE;
inline const std::string kNm = CLASSIFY_NM;

// The emulator that runs a program built for another processor (QEMU's user
// mode), empty when it runs here as it is: the native build defines it empty.
// NOLINTNEXTLINE(readability-redundant-string-init)
inline constexpr std::string_view kEmulator = CLASSIFY_EMULATOR;

// Skips a test that watches the program's own system calls or stops it in a
// debugger: inside the emulator they are the emulator's.
#define SKIP_WHEN_EMULATED(tool)                                           \
  if (!kEmulator.empty())                                                  \
  GTEST_SKIP() << (tool) << " would watch QEMU, not the program it runs; " \
               << "the same test runs on x86-64"

// Runs a program of this build, as itself or in the emulator.
ChildResult RunBuilt(const std::string& program, ChildOptions options);
pid_t StartBuilt(const std::string& program, const int sources[3]);

// Runs the program on input.
ChildResult RunClassify(const std::string& input, Stream in = Stream::kPipe,
                        Stream out = Stream::kPipe);

// Starts the program with the given descriptors as its standard streams.
pid_t Start(int in, int out, int err);

// A copy of the program in a folder of its own, where a messages file can
// stand beside it.
std::string CopyOfProgram(const TempDir& dir);

// The program started on pipes, standard error sharing standard output's, so
// that a test can act on it while it waits for its input.
class WaitingProgram {
 public:
  explicit WaitingProgram(const std::string& program);

  [[nodiscard]] pid_t pid() const { return child_; }

  // Waits, five seconds at most, until it waits in its first read (system
  // call 0 on x86-64, where an emulator reads for its program too; 3 on
  // i386).
  void WaitUntilItReads() const;

  // Gives it the input, then everything it wrote, and its exit code.
  std::string Finish(const std::string& input, int* exit_code);

 private:
  Pipe in_;
  Pipe out_;
  pid_t child_ = -1;
};

}  // namespace classify::test
