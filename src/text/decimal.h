// The decimal form of a 32-bit integer, which both the program's output and
// its failure messages use.
#pragma once

#include <cstdint>

namespace classify {

// At most a sign and 10 digits: -2147483648 is the longest.
struct DecimalText {
  char bytes[11];
  std::uint32_t length;
};

// No leading zeros, no plus sign and no spaces.
DecimalText FormatDecimal(std::int32_t value);

}  // namespace classify
