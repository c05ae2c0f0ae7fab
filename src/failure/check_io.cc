// The I/O check: a pending code becomes a report at the place just after the
// check's call.
#include <cstdint>
#include <utility>

#include "failure/failure.h"
#include "failure/process.h"
#include "platform/platform.h"

namespace classify {
namespace {

std::uintptr_t CodeAddress(void* return_address) {
  return platform::CodeAddress(
      reinterpret_cast<std::uintptr_t>(return_address));
}

}  // namespace

std::uintptr_t AddressAfterThisCall() {
  return CodeAddress(__builtin_return_address(0));
}

void CheckIo(Process& process) {
  if (process.streams.pending == kNoError) return;
  ErrorCode code = std::exchange(process.streams.pending, kNoError);
  ReportFailure(process, IoFailure(code),
                CodeAddress(__builtin_return_address(0)));
}

}  // namespace classify
