// The entries the platform calls into the program, and the one run they
// share.
#include "app/entry.h"

#include <cstdint>
#include <string_view>

#include "app/main_routine.h"
#include "console/output.h"
#include "failure/failure.h"
#include "failure/process.h"
#include "platform/platform.h"
#include "platform/program.h"

namespace classify {
namespace {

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

}  // namespace

// The one run of the program: its only mutable object. Initialised by the
// compiler, not by code at start-up: without a C library nothing would run
// that code.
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
  WriteText(process.streams, answer);
  FinishWrite(process.streams);
  CheckIo(process);
  ShutDown(process, 0);
}

void StartProgram(platform::Arguments arguments) {
  if (arguments.count == 1) AnswerOption(g_process, arguments.first);
  MainRoutine(g_process);
}

void ReportDivisionFault(std::uintptr_t address) {
  ReportFailure(g_process, DivisionByZero(), address);
}

}  // namespace classify
