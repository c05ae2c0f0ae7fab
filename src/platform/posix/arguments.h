// The arguments the process was started with, as its entry point found them.
#pragma once

namespace classify::platform {

// Set once by the entry point, before the main routine runs; 0 and null in a
// program that did not start there (as in the tests).
extern int g_argument_count;
extern char** g_argument_values;

}  // namespace classify::platform
