#include <utility>

#include "console/output.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {

std::uintptr_t AddressAfterThisCall() {
  return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

void CheckIo(Process& process) {
  if (process.console.pending == kNoError) return;
  ErrorCode code = std::exchange(process.console.pending, kNoError);
  ReportFailure(process, kInOutErrorClass, IoMessage(process.messages, code),
                reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

void ShutDown(Process& process, std::int32_t exit_code) {
  // Output lost at a normal end (a full disk, a reader that has gone) is a
  // failure, not a success. After a report the exit code is 1 already.
  ErrorCode drained = FlushOutput(process.console);
  if (drained != kNoError && exit_code == 0) {
    ReportFailure(process, kInOutErrorClass,
                  IoMessage(process.messages, drained), AddressAfterThisCall());
  }
  platform::EndProcess(exit_code);
}

}  // namespace classify
