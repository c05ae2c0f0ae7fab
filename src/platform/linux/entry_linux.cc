// The process's entry on Linux without a C library: our own _start, the
// signals the program relies on, then the main routine.
#include <asm/siginfo.h>
#include <asm/signal.h>
#include <asm/unistd.h>

#include <cstdint>

#include "platform/linux/startup.h"
#include "platform/linux/system_call.h"
#include "platform/platform.h"
#include "platform/posix/arguments.h"

// The kernel starts the process here with the stack holding the argument
// count, the arguments, the environment and the auxiliary vector. The frame
// pointer is cleared and the return address marked undefined, so that
// debuggers end the call chain here, and the stack is aligned for the call.
//
// Signal handlers return through __restore_rt: debuggers and unwinders know
// a signal frame by that name and by exactly these bytes (mov $15, %rax;
// syscall), and the nop before them keeps a look-up at the return address
// minus one inside the stub.
asm(R"(
        .text
        .globl  _start
        .type   _start, @function
_start:
        .cfi_startproc
        .cfi_undefined rip
        xorl    %ebp, %ebp
        movq    %rsp, %rdi
        andq    $-16, %rsp
        call    classify_start_linux
        hlt
        .cfi_endproc
        .size   _start, . - _start

        nop
        .type   __restore_rt, @function
__restore_rt:
        movq    $15, %rax
        syscall
        .size   __restore_rt, . - __restore_rt
)");

// The name debuggers look for.
extern "C" void __restore_rt();  // NOLINT(bugprone-reserved-identifier)
extern "C" [[noreturn]] void classify_start_linux(std::uintptr_t* stack);

namespace classify::platform {
namespace {

using kernel::Address;
using kernel::Call;

// The kernel's own form of a signal action.
struct SignalAction {
  std::uintptr_t handler;
  unsigned long flags;
  void (*restorer)();
  std::uint64_t mask;
};

void SetAction(int signal_number, std::uintptr_t handler, unsigned long flags) {
  SignalAction action = {handler, flags | SA_RESTORER, __restore_rt, 0};
  Call(__NR_rt_sigaction, signal_number, Address(&action), 0,
       sizeof action.mask);
}

void OnArithmeticFault(int signal_number, siginfo_t* info, void* /*context*/) {
  if (info->si_code == FPE_INTDIV) {
    ReportDivisionFault(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  // Sent by another process, not a fault: nothing to report, and the call it
  // interrupted is made again.
  if (info->si_code <= 0) return;
  // Any other fault would come back at once: let the default action end the
  // process.
  SetAction(signal_number, 0, 0);
}

void SetUpSignals() {
  // A write to a pipe without a reader, or beyond the file size limit, fails
  // with a code the program reports instead of killing it.
  constexpr std::uintptr_t kIgnore = 1;
  SetAction(SIGPIPE, kIgnore, 0);
  SetAction(SIGXFSZ, kIgnore, 0);
  SetAction(SIGFPE, reinterpret_cast<std::uintptr_t>(&OnArithmeticFault),
            SA_SIGINFO);
}

}  // namespace
}  // namespace classify::platform

extern "C" void classify_start_linux(std::uintptr_t* stack) {
  classify::platform::g_argument_count = static_cast<int>(stack[0]);
  classify::platform::g_argument_values = reinterpret_cast<char**>(stack + 1);
  classify::platform::g_start_stack = stack;
  classify::platform::SetUpSignals();
  classify::StartProgram();
}
