// The arguments the process was started with, as its entry point found them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace classify::platform {

// Set once by the entry point, before the main routine runs; 0 and null in a
// program that did not start there (as in the tests).
extern int g_argument_count;
extern char** g_argument_values;

// The arguments after the program's own name.
inline Arguments ArgumentsOf(int count, char** values) {
  if (count < 2) return {0, {}};
  return {static_cast<std::uint32_t>(count - 1), values[1]};
}

}  // namespace classify::platform
