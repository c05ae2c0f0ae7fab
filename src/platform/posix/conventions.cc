// What programs on a POSIX system share, however they reach the kernel: one
// code page, "/" between folders, and the arguments as the entry point found
// them. Both the backend over the C library and the one without it use this.
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/arguments.h"

namespace classify::platform {

int g_argument_count = 0;
char** g_argument_values = nullptr;

Arguments ProgramArguments() {
  if (g_argument_count < 2) return {0, {}};
  return {static_cast<std::uint32_t>(g_argument_count - 1),
          g_argument_values[1]};
}

std::string_view SystemHelpOption() {
  return "--help";
}

char PathSeparator() {
  return '/';
}

bool IsLeadByte(std::uint8_t /*byte*/) {
  return false;
}

void ConvertToOemCodePage(char* /*text*/) {}

}  // namespace classify::platform
