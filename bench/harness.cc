// Times whole runs of programs, interleaved, with standard input and output
// as pipes: median wall time per run, peak resident memory, and the median of
// the ratios of each run to the first program's run of the same round (the
// figure that holds on a shared machine whose speed swings).
//
// harness [--times-only] RUNS INPUT-FILE NAME=PROGRAM[,ARGUMENT...] ...
//
// --times-only leaves out the peak memory (0), for programs started through
// another, such as Wine, whose memory is not theirs alone.
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> microseconds;
  long peak_kilobytes = 0;
};

// Starts one run with the input waiting in a pipe; returns the child and the
// pipe its output comes out of.
pid_t Start(Program& program, const std::string& input, bool traced,
            int* output) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::perror("pipe");
  // The input is smaller than a pipe holds, so it can be written up front.
  if (write(in[1], input.data(), input.size()) < 0) std::perror("write");
  close(in[1]);
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(out[0]);
    close(out[1]);
    if (traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    std::vector<char*> argv;
    for (std::string& part : program.argv) argv.push_back(part.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  *output = out[0];
  return child;
}

void Drain(int output) {
  char sink[4096];
  while (read(output, sink, sizeof sink) > 0) {
  }
  close(output);
}

Program Parse(const std::string& description) {
  Program program;
  std::size_t equals = description.find('=');
  program.name = description.substr(0, equals);
  std::istringstream parts(description.substr(equals + 1));
  for (std::string part; std::getline(parts, part, ',');) {
    program.argv.push_back(part);
  }
  return program;
}

// One run: the input waits in a pipe, the output is drained from another.
void RunOnce(Program& program, const std::string& input) {
  auto start = std::chrono::steady_clock::now();
  int output = -1;
  pid_t child = Start(program, input, false, &output);
  Drain(output);
  int status = 0;
  waitpid(child, &status, 0);
  auto elapsed = std::chrono::steady_clock::now() - start;
  program.microseconds.push_back(
      std::chrono::duration<double, std::micro>(elapsed).count());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program.name.c_str());
  }
}

// The program's own peak resident memory: read while it is held at its exit.
// (The resource usage a parent gets counts what the forked copy of the
// harness held before the exec as well.)
long PeakKilobytes(Program& program, const std::string& input) {
  int output = -1;
  pid_t child = Start(program, input, true, &output);
  int status = 0;
  waitpid(child, &status, 0);  // stopped after the exec
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  // Its output fits in the pipe, so it reaches its exit unread; the pipe
  // closes only after that stop. Signals on the way are passed on.
  for (;;) {
    waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) break;
    int passed = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    ptrace(PTRACE_CONT, child, nullptr, passed);
  }
  long peak = 0;
  std::ifstream memory("/proc/" + std::to_string(child) + "/status");
  for (std::string line; std::getline(memory, line);) {
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
  }
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  Drain(output);
  waitpid(child, &status, 0);
  return peak;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool times_only = argc > 1 && std::string(argv[1]) == "--times-only";
  if (times_only) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: harness [--times-only] RUNS INPUT NAME=PROGRAM[,ARG]...\n");
    return 2;
  }
  int runs = std::stoi(argv[1]);
  std::ifstream file(argv[2], std::ios::binary);
  std::string input((std::istreambuf_iterator<char>(file)),
                    std::istreambuf_iterator<char>());
  std::vector<Program> programs;
  for (int i = 3; i < argc; ++i) programs.push_back(Parse(argv[i]));
  for (Program& program : programs) RunOnce(program, input);  // warm up
  for (Program& program : programs) program.microseconds.clear();
  // Each round starts with the next program, so that each follows every
  // other equally often: a run after a heavy one finds colder caches.
  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      RunOnce(programs[(round + i) % programs.size()], input);
    }
  }
  for (Program& program : programs) {
    if (!times_only) program.peak_kilobytes = PeakKilobytes(program, input);
  }
  const Program& reference = programs.front();
  for (const Program& program : programs) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.microseconds.size(); ++i) {
      ratios.push_back(program.microseconds[i] / reference.microseconds[i]);
    }
    std::printf("%s %.1f %ld %.3f\n", program.name.c_str(),
                Median(program.microseconds), program.peak_kilobytes,
                Median(ratios));
  }
}
