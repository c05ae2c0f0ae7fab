// How a run starts: the one argument it may answer instead of reading
// numbers, and the entries through which the platform hands the run over
// (declared for the platform in platform/program.h).
#pragma once

#include <string_view>

#include "failure/process.h"

namespace classify {

// The one argument the program was given alone: "--help" (or the system's own
// help option) writes the usage, "--version" the version, and the process
// ends. Returns for anything else: other arguments are ignored.
void AnswerOption(Process& process, std::string_view option);

}  // namespace classify
