// Standard output behind a 128-byte buffer.
//
// A write statement is one or more item writes closed by FinishWrite, or by
// WriteLineEnd, which calls it. The buffer goes out when it fills, at the end
// of each statement when standard output is a console, on FlushOutput and at
// exit; so a console sees each statement as it ends, and a file or a pipe gets
// 128-byte blocks and the rest at exit.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/pending_io.h"
#include "platform/platform.h"

namespace classify {

struct OutputStream {
  bool bound;
  platform::Handle handle;
  bool flush_at_end;  // a console: every statement's end writes the buffer out
  char buffer[kChannelBufferSize];
  std::uint32_t waiting;  // bytes in the buffer, below 128 between writes
};

// Unbound at start; the first write binds it to the standard output handle.
extern OutputStream OutputChannel;

// The decimal form of a 32-bit integer: at most a sign and 10 digits.
struct DecimalText {
  char bytes[11];
  std::uint32_t length;
};

DecimalText FormatDecimal(std::int32_t value);

void PutBytes(const char* bytes, std::int32_t count);
void WriteInteger(std::int32_t value);
void WriteText(std::string_view text);
void WriteLineEnd();
void FinishWrite();
void FlushOutput();
void DrainOutput();

}  // namespace classify
