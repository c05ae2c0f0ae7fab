// The part of the process's start that both Linux entry points share.
#pragma once

namespace classify::platform {

// Sets up the signals the program relies on and runs it with the arguments
// the process was started with.
[[noreturn]] void StartOnLinux(int argument_count, char** argument_values);

}  // namespace classify::platform
