// Paths of the program's modules, as the platform gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace classify {

// Room for any path the platform hands out, with its terminating zero: the
// longest path the Linux kernel gives is 4095 bytes.
inline constexpr std::uint32_t kPathSize = 4096;

// The part of a path after its last separator. In a double-byte ANSI code
// page a separator byte that ends a two-byte character does not count; in
// UTF-8 no byte of a letter is ever a separator.
std::string_view FileNamePart(std::string_view path,
                              platform::CodePage code_page);

}  // namespace classify
