#include "platform/linux/start_linux.h"

#include <csignal>
#include <cstdint>

#include "platform/linux/kernel.h"
#include "platform/platform.h"
#include "platform/program.h"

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
  kernel::RestoreDefaultAction(signal_number);
}

void SetUpSignals() {
  // A write to a pipe without a reader, or beyond the file size limit, fails
  // with a code the program reports instead of killing it.
  kernel::IgnoreSignal(SIGPIPE);
  kernel::IgnoreSignal(SIGXFSZ);
  kernel::CatchSignal(SIGFPE, OnArithmeticFault);
  // A parent may start us with it blocked, and the kernel ends a process
  // whose fault is blocked without calling its handler: no report.
  kernel::UnblockSignal(SIGFPE);
}

}  // namespace

void StartOnLinux(int argument_count, char** argument_values) {
  SetUpSignals();
  Arguments arguments = {0, {}};
  if (argument_count >= 2) {
    arguments = {static_cast<std::uint32_t>(argument_count - 1),
                 argument_values[1]};
  }
  StartProgram(arguments);
}

}  // namespace classify::platform
