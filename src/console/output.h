// Standard output, written in statements.
//
// A write statement is one or more item writes closed by FinishWrite, or by
// WriteLineEnd, which calls it. The buffer goes out when it fills, at the end
// of each statement when standard output is a console, and on FlushOutput; so
// a console sees each statement as it ends, and a file or a pipe gets 128-byte
// blocks and the rest when the program ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace classify {

// Copies bytes into the buffer, writing it out each time it fills.
void PutBytes(StandardStreams& streams, std::string_view bytes);
void WriteInteger(StandardStreams& streams, std::int32_t value);
void WriteText(StandardStreams& streams, std::string_view text);
void WriteLineEnd(StandardStreams& streams);
void FinishWrite(StandardStreams& streams);

// Writes out whatever waits, whatever the handle; a failure is left pending
// and returned. Never binds the stream.
ErrorCode FlushOutput(StandardStreams& streams);

}  // namespace classify
