// The program's side of the seam: the entries the platform calls into it.
// The program defines them (app/entry.cc); each backend calls them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace classify {

// The entry point, with the arguments the program was started with.
[[noreturn]] void StartProgram(platform::Arguments arguments);

// The report of an integer division by zero at the faulting instruction.
[[noreturn]] void ReportDivisionFault(std::uintptr_t address);

}  // namespace classify
