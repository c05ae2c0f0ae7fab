#include "console/input.h"

#include <cstring>

namespace classify {

InputStream InputChannel = {};

namespace {

constexpr std::uint32_t kBrokenPipe = 109;
constexpr InputByte kEndOfInput = {kEndOfText, true};

bool BindInput() {
  InputStream& channel = InputChannel;
  channel.position = 0;
  channel.limit = 0;
  channel.handle = platform::StandardHandle(platform::StandardStream::kInput);
  if (channel.handle == platform::kInvalidHandle) {
    PendingIoError = kInputNotAvailable;
    return false;
  }
  channel.bound = true;
  return true;
}

// Fills the buffer with one read. Returns 0 on success, when no bytes at all
// mean the end of input, or the failure's code. A pipe whose writer has gone
// is the end of input too.
std::uint32_t Refill() {
  InputStream& channel = InputChannel;
  channel.position = 0;
  channel.limit = 0;
  if (platform::ReadHandle(channel.handle, channel.buffer, kChannelBufferSize,
                           &channel.limit)) {
    return 0;
  }
  std::uint32_t code = platform::LastError();
  return code == kBrokenPipe ? 0 : code;
}

// Only right after GetByte handed out a byte.
void UnreadByte() {
  --InputChannel.position;
}

bool IsBlank(std::uint8_t byte) {
  return byte <= 32;
}

}  // namespace

InputByte GetByte() {
  InputStream& channel = InputChannel;
  if (!channel.bound && !BindInput()) return kEndOfInput;
  if (channel.position >= channel.limit) {
    std::uint32_t code = Refill();
    if (code != 0) {
      PendingIoError = static_cast<std::int32_t>(code);
      return kEndOfInput;
    }
    if (channel.position >= channel.limit) {
      // Keep the end for good: no later read asks the handle again.
      channel.buffer[channel.position] = kEndOfText;
      ++channel.limit;
      return kEndOfInput;
    }
  }
  std::uint8_t byte = channel.buffer[channel.position];
  if (byte == kEndOfText) return kEndOfInput;
  ++channel.position;
  return {byte, false};
}

bool SkipBlanks() {
  for (;;) {
    InputByte next = GetByte();
    if (!IsBlank(next.byte)) {
      UnreadByte();
      return false;
    }
    if (next.at_end) return true;
  }
}

std::int32_t ReadInteger() {
  if (SkipBlanks()) return 0;
  char token[kTokenLimit + 1];
  std::uint32_t length = 0;
  while (length < kTokenLimit) {
    InputByte next = GetByte();
    if (IsBlank(next.byte)) {
      if (!next.at_end) UnreadByte();  // the blank stays for the next read
      break;
    }
    token[length++] = static_cast<char>(next.byte);
  }
  token[length] = '\0';
  ParsedInteger parsed = ParseInteger(token);
  if (parsed.error_position == 0) return parsed.value;
  PendingIoError = kInvalidNumber;
  return 0;
}

void SkipLine() {
  InputStream& channel = InputChannel;
  for (;;) {
    // Pass over the buffered bytes at once: a first line may be very long.
    if (channel.bound && channel.position < channel.limit) {
      std::uint8_t* next = channel.buffer + channel.position;
      std::size_t count = channel.limit - channel.position;
      const void* line_feed = std::memchr(next, '\n', count);
      if (line_feed != nullptr) {
        count = static_cast<std::size_t>(
            static_cast<const std::uint8_t*>(line_feed) - next);
      }
      const void* end_of_text = std::memchr(next, kEndOfText, count);
      if (end_of_text != nullptr) {  // the input ends there, for good
        channel.position = static_cast<std::uint32_t>(
            static_cast<const std::uint8_t*>(end_of_text) - channel.buffer);
        return;
      }
      channel.position += static_cast<std::uint32_t>(count);
      if (line_feed != nullptr) {
        ++channel.position;
        return;
      }
    }
    InputByte next = GetByte();  // binds, or refills the empty buffer
    if (next.byte == '\n' || next.at_end) return;
  }
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

ParsedInteger FailedAt(const char* text, const char* place) {
  return {0, static_cast<std::int32_t>(place - text) + 1};
}

}  // namespace

ParsedInteger ParseInteger(const char* text) {
  if (text == nullptr) return {0, 1};
  const char* next = text;
  while (*next == ' ') ++next;

  bool negative = *next == '-';
  if (*next == '-' || *next == '+') ++next;

  bool hexadecimal = false;
  if (*next == '$' || *next == 'x' || *next == 'X') {
    hexadecimal = true;
    next += 1;
  } else if (next[0] == '0' && (next[1] == 'x' || next[1] == 'X')) {
    hexadecimal = true;
    next += 2;
  } else if (next[0] == '0' && next[1] == '\0') {
    return {0, 0};
  }
  if (*next == '\0') return FailedAt(text, next);  // no digit at all

  // Accumulated in unsigned arithmetic; the limits keep it in 32 bits.
  std::uint32_t value = 0;
  if (hexadecimal) {
    for (; *next != '\0'; ++next) {
      int digit = HexDigitValue(*next);
      if (digit < 0 || value > 0x0FFFFFFFU) return FailedAt(text, next);
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // Any 32-bit pattern is taken, so $FFFFFFFF is -1.
  } else {
    for (; *next != '\0'; ++next) {
      if (*next < '0' || *next > '9' || value > 214748364U) {
        return FailedAt(text, next);
      }
      value = value * 10 + static_cast<std::uint32_t>(*next - '0');
    }
    if (value > (negative ? 2147483648U : 2147483647U)) {
      return FailedAt(text, next);
    }
  }
  if (negative) value = 0U - value;
  return {static_cast<std::int32_t>(value), 0};
}

}  // namespace classify
