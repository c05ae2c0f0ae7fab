// The I/O check: a pending code becomes a report at the place just after the
// check's call.
#include <utility>

#include "failure/failure.h"

namespace classify {

std::uintptr_t AddressAfterThisCall() {
  return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

void CheckIo(Process& process) {
  if (process.streams.pending == kNoError) return;
  ErrorCode code = std::exchange(process.streams.pending, kNoError);
  ReportFailure(process, IoFailure(code),
                reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

}  // namespace classify
