// The I/O check: a pending code becomes a report at the place just after the
// check's call.
#include <cstdint>
#include <utility>

#include "failure/failure.h"
#include "failure/process.h"

namespace classify {
namespace {

// The address of the code a return address leads to. Thumb code marks its
// return addresses with bit 0, which is no part of the address.
std::uintptr_t CodeAddress(void* return_address) {
  auto address = reinterpret_cast<std::uintptr_t>(return_address);
#if defined(__thumb__)
  address &= ~std::uintptr_t{1};
#endif
  return address;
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
