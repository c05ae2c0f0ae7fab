// Reads a, b and c, and writes q = ((a + b) * 2) div (c * 4), followed by
// "Kvadratna" when q equals c or "pryamokutna" when it is less; then waits for
// one more line.
#include <cstdint>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr std::string_view kSquare = "Kvadratna";
constexpr std::string_view kOblong = "pryamokutna";

// Divides in the processor, so that a zero divisor faults there and is
// reported at this instruction. The sanitizers must not report it first.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) std::int32_t
Quotient(std::int32_t dividend, std::int32_t divisor) {
  // Hide the divisor from the optimiser: it may assume nothing about it.
  asm volatile("" : "+r"(divisor));
#if !defined(__i386__) && !defined(__x86_64__)
  // This processor does not trap on a zero divisor: report it as if it had.
  if (divisor == 0) {
    ReportDivisionFault(reinterpret_cast<std::uintptr_t>(&Quotient));
  }
#endif
  return dividend / divisor;
}

}  // namespace

void MainRoutine() {
  std::int32_t a = ReadInteger();
  std::int32_t b = ReadInteger();
  std::int32_t c = ReadInteger();
  SkipLine();
  CheckIo();

  // Every step wraps modulo 2^32, so it is done in unsigned arithmetic.
  std::uint32_t sum =
      static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b);
  std::uint32_t doubled = sum + sum;
  std::uint32_t divisor = static_cast<std::uint32_t>(c) << 2;
  std::int32_t q = Quotient(static_cast<std::int32_t>(doubled),
                            static_cast<std::int32_t>(divisor));

  WriteInteger(q);
  FinishWrite();
  CheckIo();
  if (q == c) {
    WriteText(kSquare);
    WriteLineEnd();
    CheckIo();
  }
  if (q < c) {
    WriteText(kOblong);
    WriteLineEnd();
    CheckIo();
  }
  SkipLine();
  CheckIo();
  ShutDown(0);
}

}  // namespace classify
