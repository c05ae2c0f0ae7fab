#include "app/main_routine.h"

#include <cstdint>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr char kSquare[] = "Kvadratna";
constexpr char kOblong[] = "pryamokutna";

constexpr char kHelp[] =
    "Usage: classify\r\n"
    "Reads three whole numbers a, b and c from standard input and writes\r\n"
    "q = ((a + b) * 2) div (c * 4), then \"Kvadratna\" when q equals c or\r\n"
    "\"pryamokutna\" when q is less than c, then waits for one more line.\r\n"
    "Numbers are decimal, or hexadecimal after $, x or 0x.\r\n"
    "Exit status: 0, or 1 after a report on standard error.\r\n"
    "  --help     show this text\r\n"
    "  --version  show the version\r\n";
constexpr char kVersion[] = "classify " CLASSIFY_VERSION "\r\n";

// Divides in the processor, so that a zero divisor faults there and is
// reported at this instruction. The sanitizers must not report it first.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) std::int32_t
Quotient(std::int32_t dividend, std::int32_t divisor) {
  // Hide the divisor from the optimiser: it may assume nothing about it.
  asm volatile("" : "+r"(divisor));
#if !defined(__i386__) && !defined(__x86_64__)
  // This processor does not trap on a zero divisor (64-bit ARM gives 0):
  // report it as if it had, at this check.
  if (divisor == 0) ReportDivisionFault(AddressAfterThisCall());
#endif
  return dividend / divisor;
}

}  // namespace

void MainRoutine(Process& process) {
  Console& console = process.console;
  std::int32_t a = ReadInteger(console);
  std::int32_t b = ReadInteger(console);
  std::int32_t c = ReadInteger(console);
  SkipLine(console);
  CheckIo(process);

  // Every step wraps modulo 2^32, so it is done in unsigned arithmetic.
  std::uint32_t sum =
      static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b);
  std::uint32_t doubled = sum + sum;
  std::uint32_t divisor = static_cast<std::uint32_t>(c) << 2;
  std::int32_t q = Quotient(static_cast<std::int32_t>(doubled),
                            static_cast<std::int32_t>(divisor));

  WriteInteger(console, q);
  FinishWrite(console);
  CheckIo(process);
  if (q == c) {
    WriteText(console, kSquare);
    WriteLineEnd(console);
    CheckIo(process);
  }
  if (q < c) {
    WriteText(console, kOblong);
    WriteLineEnd(console);
    CheckIo(process);
  }
  SkipLine(console);
  CheckIo(process);
  ShutDown(process, 0);
}

// The one run of the program, and the entries the platform calls into it.
// The program's only mutable object. Initialised by the compiler, not by code
// at start-up: without a C library nothing would run that code.
constinit Process g_process = {};

void AnswerOption(Process& process, std::string_view option) {
  std::string_view answer;
  if (option == "--help" || option == platform::SystemHelpOption()) {
    answer = kHelp;
  } else if (option == "--version") {
    answer = kVersion;
  } else {
    return;
  }
  WriteText(process.console, answer);
  FinishWrite(process.console);
  CheckIo(process);
  ShutDown(process, 0);
}

void StartProgram(platform::Arguments arguments) {
  if (arguments.count == 1) AnswerOption(g_process, arguments.first);
  MainRoutine(g_process);
}

void ReportDivisionFault(std::uintptr_t address) {
  ReportFailure(g_process, kDivByZeroClass, DivisionMessage(g_process.messages),
                address);
}

}  // namespace classify
