// The program's own logic: reads a, b and c, and writes
// q = ((a + b) * 2) div (c * 4), followed by "Kvadratna" when q equals c or
// "pryamokutna" when it is less; then waits for one more line.
#pragma once

#include <string_view>

#include "failure/process.h"

namespace classify {

[[noreturn]] void MainRoutine(Process& process);

// The one argument the program was given alone: "--help" (or the system's own
// help option) writes the usage, "--version" the version, and the process
// ends. Returns for anything else: other arguments are ignored.
void AnswerOption(Process& process, std::string_view option);

}  // namespace classify
