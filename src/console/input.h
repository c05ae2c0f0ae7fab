// Standard input read as blank-separated integers and lines.
//
// End of input is not a failure: a number asked for after it reads as 0. The
// byte 0x1A ends the input as well, and it is never consumed, so every later
// read meets it again. A failure is left pending, and reading goes on.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace classify {

inline constexpr std::uint8_t kEndOfText = 0x1A;

// The longest token ReadInteger gathers; a longer run is split.
inline constexpr std::uint32_t kTokenLimit = 32;

// A byte of input, or the end of input, where byte is 0x1A. Every byte up to
// 32 is a blank, the end of input among them.
struct InputByte {
  std::uint8_t byte;
  bool at_end;
};

InputByte GetByte(Console& console);

// True at the end of input; otherwise a non-blank byte is next.
bool SkipBlanks(Console& console);

std::int32_t ReadInteger(Console& console);

// Consumes the input up to and including the next LF.
void SkipLine(Console& console);

// error_position is 0 on success and otherwise the 1-based place of the
// failure.
struct ParsedInteger {
  std::int32_t value;
  std::int32_t error_position;
};

// Decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or
// "0X", with leading spaces and nothing after the digits.
ParsedInteger ParseInteger(const char* text);

}  // namespace classify
