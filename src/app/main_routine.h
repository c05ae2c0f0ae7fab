// The program's own logic: reads a, b and c, and writes
// q = ((a + b) * 2) div (c * 4), followed by "Kvadratna" when q equals c or
// "pryamokutna" when it is less; then waits for one more line.
#pragma once

#include "failure/process.h"

namespace classify {

[[noreturn]] void MainRoutine(Process& process);

}  // namespace classify
