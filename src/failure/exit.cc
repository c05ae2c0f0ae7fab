// The end of a run: the waiting output written out, then the exit.
#include "console/output.h"
#include "failure/failure.h"
#include "failure/process.h"
#include "platform/platform.h"

namespace classify {

void ShutDown(Process& process, std::int32_t exit_code) {
  // Output lost at a normal end (a full disk, a reader that has gone) is a
  // failure, not a success. After a report the exit code is 1 already.
  ErrorCode drained = FlushOutput(process.streams);
  if (drained != kNoError && exit_code == 0) {
    ReportFailure(process, IoFailure(drained), AddressAfterThisCall());
  }
  platform::EndProcess(exit_code);
}

}  // namespace classify
