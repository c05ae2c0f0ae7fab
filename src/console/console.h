// Standard input and output, each behind a 128-byte buffer and bound to its
// handle on first use, and the one pending I/O code the two share.
//
// Reads and writes never stop the program: a failure leaves its code in
// pending, replacing any earlier one, and the I/O check after the statement
// turns it into a report.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/platform.h"

namespace classify {

// Both streams buffer this many bytes; it is also the most one read asks for.
inline constexpr std::uint32_t kStreamBufferSize = 128;

struct InputStream {
  bool bound;
  platform::Handle handle;
  std::uint8_t buffer[kStreamBufferSize];
  std::uint32_t position;  // the next byte to hand out
  std::uint32_t limit;     // bytes in the buffer
};

struct OutputStream {
  bool bound;
  platform::Handle handle;
  bool flush_each_statement;  // a console: each statement's end writes it out
  char buffer[kStreamBufferSize];
  std::uint32_t waiting;  // bytes in the buffer, below 128 between writes
};

// Both streams start unbound.
struct StandardStreams {
  InputStream input;
  OutputStream output;
  ErrorCode pending;  // kNoError when no failure is pending
};

}  // namespace classify
