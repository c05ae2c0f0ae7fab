#include "console/output.h"
#include "console/pending_io.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {

void CheckIo() {
  if (PendingIoError == 0) return;
  std::int32_t code = PendingIoError;
  PendingIoError = 0;
  ReportFailure(kInOutErrorClass, IoMessage(code),
                reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

void ShutDown(std::int32_t exit_code) {
  DrainOutput();
  // Output lost at a normal end (a full disk, a reader that has gone) is a
  // failure, not a success: report it. After a report the exit code is 1
  // already, and a failure of this drain changes nothing.
  if (exit_code == 0) CheckIo();
  platform::EndProcess(exit_code);
}

}  // namespace classify
