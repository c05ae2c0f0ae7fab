#include "app/main_routine.h"

#include <cstdint>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "failure/failure.h"
#include "failure/process.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr char kSquare[] = "Kvadratna";
constexpr char kOblong[] = "pryamokutna";

// The sanitizers must not report a zero divisor before the processor does.
#define CLASSIFY_UNSANITIZED_DIVISION \
  __attribute__((no_sanitize("integer-divide-by-zero")))

// Divides in the processor, so that a zero divisor faults there and is
// reported at this instruction: a real call, which no optimisation folds
// into its caller or clones.
CLASSIFY_REAL_CALL CLASSIFY_UNSANITIZED_DIVISION std::int32_t Quotient(
    [[maybe_unused]] Process& process, std::int32_t dividend,
    std::int32_t divisor) {
  // Hide the divisor from the optimiser: it may assume nothing about it.
  asm volatile("" : "+r"(divisor));
  // Where the processor does not trap on a zero divisor (64-bit ARM gives
  // 0), report it as if it had, at this check.
  if (!platform::kDivisionTraps && divisor == 0) {
    ReportFailure(process, DivisionByZero(), AddressAfterThisCall());
  }
  return dividend / divisor;
}

}  // namespace

void MainRoutine(Process& process) {
  StandardStreams& streams = process.streams;
  std::int32_t a = ReadInteger(streams);
  std::int32_t b = ReadInteger(streams);
  std::int32_t c = ReadInteger(streams);
  SkipLine(streams);
  CheckIo(process);

  // Every step wraps modulo 2^32, so it is done in unsigned arithmetic.
  std::uint32_t sum =
      static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b);
  std::uint32_t doubled = sum + sum;
  std::uint32_t divisor = static_cast<std::uint32_t>(c) << 2;
  std::int32_t q = Quotient(process, static_cast<std::int32_t>(doubled),
                            static_cast<std::int32_t>(divisor));

  WriteInteger(streams, q);
  FinishWrite(streams);
  CheckIo(process);
  if (q == c) {
    WriteText(streams, kSquare);
    WriteLineEnd(streams);
    CheckIo(process);
  }
  if (q < c) {
    WriteText(streams, kOblong);
    WriteLineEnd(streams);
    CheckIo(process);
  }
  SkipLine(streams);
  CheckIo(process);
  ShutDown(process, 0);
}

}  // namespace classify
