// The process's entry on POSIX: the signals the program relies on, then the
// main routine.
#include <csignal>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/arguments.h"

namespace classify::platform {
namespace {

void OnArithmeticFault(int signal_number, siginfo_t* info, void* /*context*/) {
  if (info->si_code == FPE_INTDIV) {
    ReportDivisionFault(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  // Sent by another process, not a fault: nothing to report, and the call it
  // interrupted is made again.
  if (info->si_code <= 0) return;
  // Any other fault would come back at once: let the default action end the
  // process.
  ::signal(signal_number, SIG_DFL);
}

void SetUpSignals() {
  // A write to a pipe without a reader, or beyond the file size limit, fails
  // with a code the program reports instead of killing it.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction fault = {};
  fault.sa_sigaction = OnArithmeticFault;
  fault.sa_flags = SA_SIGINFO;
  sigemptyset(&fault.sa_mask);
  sigaction(SIGFPE, &fault, nullptr);
}

}  // namespace
}  // namespace classify::platform

int main(int argc, char** argv) {
  classify::platform::g_argument_count = argc;
  classify::platform::g_argument_values = argv;
  classify::platform::SetUpSignals();
  classify::StartProgram();
}
