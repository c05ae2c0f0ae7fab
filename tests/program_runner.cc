/*
 * Chooses in one place, RunBuilt and StartBuilt, whether a program runs directly or as the
 * emulator's argument; the other launchers go through these two. A WaitingProgram holds its child
 * between calls, so Finish comes last and only once: it closes the input and collects the exit
 * code.
 */
#include "program_runner.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "program_cases.h"

namespace classify::test {

ChildResult RunBuilt(const std::string& program, ChildOptions options) {
  if (kEmulator.empty()) return RunChild(program, options);
  // The emulator takes the program's path first, then the program's own arguments.
  options.arguments.insert(options.arguments.begin(), program);
  return RunChild(std::string(kEmulator), options);
}

pid_t StartBuilt(const std::string& program, const int sources[3]) {
  if (kEmulator.empty()) return StartChild(program, sources);
  return StartChild(std::string(kEmulator), sources, {program});
}

ChildResult RunClassify(const std::string& input, Stream in, Stream out) {
  ChildOptions options;
  options.input = input;
  options.in = in;
  options.out = out;
  return RunBuilt(kProgram, options);
}

pid_t Start(int in, int out, int err) {
  const int sources[3] = {in, out, err};
  return StartBuilt(kProgram, sources);
}

std::string CopyOfProgram(const TempDir& dir) {
  std::string copy = dir.path() + "/classify";
  std::filesystem::copy_file(kProgram, copy);
  return copy;
}

WaitingProgram::WaitingProgram(const std::string& program) {
  const int sources[3] = {in_.read(), out_.write(), out_.write()};
  child_ = StartBuilt(program, sources);
  // While the parent held out_'s write end, Finish would never see the output end.
  in_.CloseRead();
  out_.CloseWrite();
}

void WaitingProgram::WaitUntilItReads() const {
  std::string path = "/proc/" + std::to_string(child_) + "/syscall";
  auto reads = [&] {
    std::string now = ReadFile(path);
    return now.starts_with("0 0x0,") || now.starts_with("3 0x0,");
  };
  // Running out of tries is not reported; the caller simply goes on.
  for (int i = 0; i < 500 && !reads(); ++i) usleep(10000);
}

std::string WaitingProgram::Finish(const std::string& input, int* exit_code) {
  EXPECT_EQ(write(in_.write(), input.data(), input.size()),
            static_cast<ssize_t>(input.size()));
  // Ends the input for a program still reading.
  in_.CloseWrite();
  std::string written = ReadUntilEnd(out_.read());
  *exit_code = ExitCode(child_);
  return written;
}

}  // namespace classify::test
