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

InputByte GetByte(StandardStreams& streams);

std::int32_t ReadInteger(StandardStreams& streams);

// Consumes the input up to and including the next LF.
void SkipLine(StandardStreams& streams);

// value means nothing when the text is not a number.
struct ParsedInteger {
  std::int32_t value;
  bool valid;
};

// Decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or
// "0X", with nothing before or after. The tokens ReadInteger gathers hold no
// blanks, so none is skipped.
ParsedInteger ParseInteger(const char* text);

}  // namespace classify
