#include "console/input.h"

#include <cstring>

namespace classify {

namespace {

constexpr InputByte kEndOfInput = {kEndOfText, true};

ErrorCode BindInput(InputStream& input) {
  input.position = 0;
  input.limit = 0;
  input.handle = platform::StandardHandle(platform::StandardStream::kInput);
  if (input.handle == platform::kNoHandle) return kIoInputNotAvailable;
  input.bound = true;
  return kNoError;
}

// Fills the buffer with one read; no bytes at all mean the end of input. A
// pipe whose writer has gone is the end of input too.
ErrorCode Refill(InputStream& input) {
  input.position = 0;
  ErrorCode code = platform::ReadHandle(input.handle, input.buffer,
                                        kStreamBufferSize, &input.limit);
  return code == kBrokenPipe ? kNoError : code;
}

// Only right after GetByte handed out a byte.
void UnreadByte(InputStream& input) {
  --input.position;
}

bool IsBlank(std::uint8_t byte) {
  return byte <= 32;
}

// True at the end of input; otherwise a non-blank byte is next.
bool SkipBlanks(StandardStreams& streams) {
  for (;;) {
    InputByte next = GetByte(streams);
    if (!IsBlank(next.byte)) {
      UnreadByte(streams.input);
      return false;
    }
    if (next.at_end) return true;
  }
}

}  // namespace

InputByte GetByte(StandardStreams& streams) {
  InputStream& input = streams.input;
  if (!input.bound) {
    ErrorCode code = BindInput(input);
    if (code != kNoError) {
      streams.pending = code;
      return kEndOfInput;
    }
  }
  if (input.position >= input.limit) {
    ErrorCode code = Refill(input);
    if (code != kNoError) {
      streams.pending = code;
      return kEndOfInput;
    }
    if (input.position >= input.limit) {
      // Keep the end for good: no later read asks the handle again.
      input.buffer[input.position] = kEndOfText;
      ++input.limit;
      return kEndOfInput;
    }
  }
  std::uint8_t byte = input.buffer[input.position];
  if (byte == kEndOfText) return kEndOfInput;
  ++input.position;
  return {byte, false};
}

std::int32_t ReadInteger(StandardStreams& streams) {
  if (SkipBlanks(streams)) return 0;
  char token[kTokenLimit + 1];
  std::uint32_t length = 0;
  while (length < kTokenLimit) {
    InputByte next = GetByte(streams);
    if (IsBlank(next.byte)) {
      // The blank stays for the next read.
      if (!next.at_end) UnreadByte(streams.input);
      break;
    }
    token[length++] = static_cast<char>(next.byte);
  }
  token[length] = '\0';
  ParsedInteger parsed = ParseInteger(token);
  if (parsed.valid) return parsed.value;
  streams.pending = kIoInvalidNumber;
  return 0;
}

void SkipLine(StandardStreams& streams) {
  InputStream& input = streams.input;
  for (;;) {
    // Pass over the buffered bytes at once: a first line may be very long.
    if (input.bound && input.position < input.limit) {
      std::uint8_t* next = input.buffer + input.position;
      std::size_t count = input.limit - input.position;
      const void* line_feed = std::memchr(next, '\n', count);
      if (line_feed != nullptr) {
        count = static_cast<std::size_t>(
            static_cast<const std::uint8_t*>(line_feed) - next);
      }
      const void* end_of_text = std::memchr(next, kEndOfText, count);
      if (end_of_text != nullptr) {  // the input ends there, for good
        input.position = static_cast<std::uint32_t>(
            static_cast<const std::uint8_t*>(end_of_text) - input.buffer);
        return;
      }
      input.position += static_cast<std::uint32_t>(count);
      if (line_feed != nullptr) {
        ++input.position;
        return;
      }
    }
    InputByte next = GetByte(streams);  // binds, or refills the empty buffer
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

constexpr ParsedInteger kNotANumber = {0, false};

}  // namespace

ParsedInteger ParseInteger(const char* text) {
  if (text == nullptr) return kNotANumber;
  const char* next = text;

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
    return {0, true};
  }
  if (*next == '\0') return kNotANumber;  // no digit at all

  // Accumulated in unsigned arithmetic; the limits keep it in 32 bits.
  std::uint32_t value = 0;
  if (hexadecimal) {
    for (; *next != '\0'; ++next) {
      int digit = HexDigitValue(*next);
      if (digit < 0 || value > 0x0FFFFFFFU) return kNotANumber;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // Any 32-bit pattern is taken, so $FFFFFFFF is -1.
  } else {
    for (; *next != '\0'; ++next) {
      if (*next < '0' || *next > '9' || value > 214748364U) {
        return kNotANumber;
      }
      value = value * 10 + static_cast<std::uint32_t>(*next - '0');
    }
    if (value > (negative ? 2147483648U : 2147483647U)) {
      return kNotANumber;
    }
  }
  if (negative) value = 0U - value;
  return {static_cast<std::int32_t>(value), true};
}

}  // namespace classify
