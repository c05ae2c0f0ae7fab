// Times whole runs of programs, interleaved, with standard input and output
// as pipes: median wall time per run and peak resident memory.
//
// harness RUNS INPUT-FILE NAME=PROGRAM[,ARGUMENT...] ...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::perror("pipe");
  // The input is smaller than a pipe holds, so it can be written up front.
  if (write(in[1], input.data(), input.size()) < 0) std::perror("write");
  close(in[1]);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& part : program.argv) argv.push_back(part.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  char sink[4096];
  while (read(out[0], sink, sizeof sink) > 0) {
  }
  close(out[0]);
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  auto elapsed = std::chrono::steady_clock::now() - start;
  program.microseconds.push_back(
      std::chrono::duration<double, std::micro>(elapsed).count());
  program.peak_kilobytes = std::max(program.peak_kilobytes, usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program.name.c_str());
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: harness RUNS INPUT NAME=PROGRAM[,ARG]...\n");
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
  for (const Program& program : programs) {
    std::printf("%s %.1f %ld\n", program.name.c_str(),
                Median(program.microseconds), program.peak_kilobytes);
  }
}
