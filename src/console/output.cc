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
  output.flush_at_end = type == platform::FileType::kCharacter;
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

void PutBytes(Console& console, std::string_view bytes) {
  OutputStream& output = console.output;
  if (!output.bound) {
    ErrorCode code = BindOutput(output);
    if (code != kNoError) {
      console.pending = code;
      return;
    }
  }
  for (;;) {
    std::size_t room = kChannelBufferSize - output.waiting;
    if (bytes.size() < room) {
      std::copy(bytes.begin(), bytes.end(), output.buffer + output.waiting);
      output.waiting += static_cast<std::uint32_t>(bytes.size());
      return;
    }
    std::copy_n(bytes.begin(), room, output.buffer + output.waiting);
    output.waiting = kChannelBufferSize;
    bytes.remove_prefix(room);
    ErrorCode code = Drain(output);
    if (code != kNoError) {
      console.pending = code;
      return;  // the rest of these bytes is dropped
    }
  }
}

void WriteInteger(Console& console, std::int32_t value) {
  DecimalText text = FormatDecimal(value);
  PutBytes(console, {text.bytes, text.length});
}

void WriteText(Console& console, std::string_view text) {
  PutBytes(console, text);
}

void WriteLineEnd(Console& console) {
  PutBytes(console, "\r\n");
  FinishWrite(console);
}

void FinishWrite(Console& console) {
  if (console.output.flush_at_end) FlushOutput(console);
}

ErrorCode FlushOutput(Console& console) {
  if (!console.output.bound) return kNoError;
  ErrorCode code = Drain(console.output);
  if (code != kNoError) console.pending = code;
  return code;
}

}  // namespace classify
