/*
 * Gathers output in a fixed buffer and hands it to the platform in blocks. The item writes all go
 * through PutBytes, which binds the handle on first use and calls Drain when the buffer fills;
 * FlushOutput drains what is left. A failure is stored in streams.pending for the caller to check.
 */
#include "console/output.h"

#include <algorithm>

#include "text/decimal.h"

namespace classify {
namespace {

ErrorCode BindOutput(OutputStream& output) {
  output.waiting = 0;
  platform::Handle handle =
      platform::StandardHandle(platform::StandardStream::kOutput);
  if (handle == platform::kNoHandle) return kIoOutputNotAvailable;
  platform::FileType type = platform::FileTypeOf(handle);
  if (type == platform::FileType::kUnknown) {
    platform::CloseHandle(handle);
    return kIoOutputNotAvailable;
  }
  output.handle = handle;
  output.flush_each_statement = type == platform::FileType::kCharacterDevice;
  // Set last, so after a failed bind the next write tries again.
  output.bound = true;
  return kNoError;
}

// Writes the waiting bytes out. They are gone afterwards even when the write
// failed.
ErrorCode Drain(OutputStream& output) {
  if (output.waiting == 0) return kNoError;
  ErrorCode code =
      platform::WriteHandle(output.handle, output.buffer, output.waiting);
  output.waiting = 0;
  return code;
}

}  // namespace

void PutBytes(StandardStreams& streams, std::string_view bytes) {
  OutputStream& output = streams.output;
  if (!output.bound) {
    ErrorCode code = BindOutput(output);
    if (code != kNoError) {
      streams.pending = code;
      return;
    }
  }
  for (;;) {
    std::size_t room = kStreamBufferSize - output.waiting;
    // Strictly less, so a write that just fills the buffer goes out at once and waiting stays
    // below 128. With 120 waiting, 8 bytes fill the room of 8 and are drained; the next pass
    // copies nothing and returns.
    if (bytes.size() < room) {
      std::copy(bytes.begin(), bytes.end(), output.buffer + output.waiting);
      output.waiting += static_cast<std::uint32_t>(bytes.size());
      return;
    }
    std::copy_n(bytes.begin(), room, output.buffer + output.waiting);
    output.waiting = kStreamBufferSize;
    bytes.remove_prefix(room);
    ErrorCode code = Drain(output);
    if (code != kNoError) {
      streams.pending = code;
      return;  // the rest of these bytes is dropped
    }
  }
}

void WriteInteger(StandardStreams& streams, std::int32_t value) {
  DecimalText text = FormatDecimal(value);
  PutBytes(streams, {text.bytes, text.length});
}

void WriteText(StandardStreams& streams, std::string_view text) {
  PutBytes(streams, text);
}

void WriteLineEnd(StandardStreams& streams) {
  PutBytes(streams, "\r\n");
  FinishWrite(streams);
}

void FinishWrite(StandardStreams& streams) {
  // The flag is set while binding, so it is read after the statement's item writes.
  if (streams.output.flush_each_statement) FlushOutput(streams);
}

ErrorCode FlushOutput(StandardStreams& streams) {
  if (!streams.output.bound) return kNoError;
  ErrorCode code = Drain(streams.output);
  if (code != kNoError) streams.pending = code;
  return code;
}

}  // namespace classify
