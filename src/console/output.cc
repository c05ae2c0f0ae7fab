#include "console/output.h"

#include <algorithm>

namespace classify {

OutputStream OutputChannel = {};

namespace {

bool BindOutput() {
  OutputStream& channel = OutputChannel;
  channel.waiting = 0;
  platform::Handle handle =
      platform::StandardHandle(platform::StandardStream::kOutput);
  if (handle != platform::kInvalidHandle) {
    platform::FileType type = platform::FileTypeOf(handle);
    if (type != platform::FileType::kUnknown) {
      channel.handle = handle;
      channel.flush_at_end = type == platform::FileType::kCharacter;
      channel.bound = true;
      return true;
    }
    platform::CloseHandle(handle);
  }
  PendingIoError = kOutputNotAvailable;
  return false;
}

// Writes the waiting bytes out. They are gone afterwards even when the write
// failed; a failure leaves its code pending.
bool Drain() {
  OutputStream& channel = OutputChannel;
  if (channel.waiting == 0) return true;
  bool written =
      platform::WriteHandle(channel.handle, channel.buffer, channel.waiting);
  channel.waiting = 0;
  if (!written) {
    PendingIoError = static_cast<std::int32_t>(platform::LastError());
  }
  return written;
}

}  // namespace

DecimalText FormatDecimal(std::int32_t value) {
  char digits[10];
  std::uint32_t count = 0;
  // The magnitude in unsigned arithmetic, so that -2147483648 has one too.
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0U - magnitude;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  DecimalText text = {};
  if (value < 0) text.bytes[text.length++] = '-';
  while (count > 0) text.bytes[text.length++] = digits[--count];
  return text;
}

void PutBytes(const char* bytes, std::int32_t count) {
  OutputStream& channel = OutputChannel;
  if (!channel.bound && !BindOutput()) return;
  auto remaining = static_cast<std::uint32_t>(count);
  for (;;) {
    std::uint32_t room = kChannelBufferSize - channel.waiting;
    if (remaining < room) {
      std::copy_n(bytes, remaining, channel.buffer + channel.waiting);
      channel.waiting += remaining;
      return;
    }
    std::copy_n(bytes, room, channel.buffer + channel.waiting);
    channel.waiting = kChannelBufferSize;
    bytes += room;
    remaining -= room;
    if (!Drain()) return;  // the rest of these bytes is dropped
  }
}

void WriteInteger(std::int32_t value) {
  DecimalText text = FormatDecimal(value);
  PutBytes(text.bytes, static_cast<std::int32_t>(text.length));
}

void WriteText(std::string_view text) {
  PutBytes(text.data(), static_cast<std::int32_t>(text.size()));
}

void WriteLineEnd() {
  PutBytes("\r\n", 2);
  FinishWrite();
}

void FinishWrite() {
  if (OutputChannel.bound && OutputChannel.flush_at_end) Drain();
}

void FlushOutput() {
  if (OutputChannel.bound) Drain();
}

void DrainOutput() {
  FlushOutput();
}

}  // namespace classify
