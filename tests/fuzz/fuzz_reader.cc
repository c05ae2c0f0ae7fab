// Runs the reader over arbitrary bytes and compares every number, every
// pending code and what is left of the input with a plain reference reader
// written separately here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/input.h"
#include "fake_platform.h"
#include "fuzz/check.h"

namespace {

using classify::fuzz::Check;

// The grammar as a user would state it: blanks are bytes up to 32, a number is
// at most 32 bytes, 0x1A or the end of the data ends the input.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string data) : data_(std::move(data)) {}

  std::int32_t ReadInteger() {
    while (!AtEnd() && Byte() <= 32) ++position_;
    if (AtEnd()) return 0;
    std::string token;
    while (!AtEnd() && Byte() > 32 && token.size() < 32) {
      token += data_[position_++];
    }
    std::int32_t value = 0;
    if (!Parse(token, &value)) {
      pending_ = 106;
      return 0;
    }
    return value;
  }

  void SkipLine() {
    while (!AtEnd()) {
      if (data_[position_++] == '\n') return;
    }
  }

  [[nodiscard]] std::string Rest() const {
    std::size_t end = data_.find('\x1A', position_);
    return data_.substr(position_,
                        end == std::string::npos ? end : end - position_);
  }

  [[nodiscard]] std::uint32_t pending() const { return pending_; }

 private:
  [[nodiscard]] bool AtEnd() const {
    return position_ >= data_.size() || data_[position_] == '\x1A';
  }
  [[nodiscard]] unsigned char Byte() const {
    return static_cast<unsigned char>(data_[position_]);
  }

  static bool Parse(const std::string& token, std::int32_t* value) {
    std::size_t at = 0;
    bool negative = false;
    if (token[at] == '-' || token[at] == '+') negative = token[at++] == '-';
    std::string rest = token.substr(at);
    if (rest == "0") {
      *value = 0;
      return true;
    }
    int base = 10;
    for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
      if (rest.starts_with(prefix)) {
        base = 16;
        rest = rest.substr(std::string(prefix).size());
        break;
      }
    }
    if (rest.empty()) return false;
    // Count the value in 64 bits, stopping once it is out of any range.
    std::uint64_t magnitude = 0;
    for (char c : rest) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return false;
      magnitude = magnitude * static_cast<std::uint64_t>(base) +
                  static_cast<std::uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFULL) return false;
    }
    if (base == 10 && magnitude > (negative ? 2147483648ULL : 2147483647ULL)) {
      return false;
    }
    // Hexadecimal is any 32-bit pattern, negated as such.
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0U - bits;
    *value = static_cast<std::int32_t>(bits);
    return true;
  }

  std::string data_;
  std::size_t position_ = 0;
  std::uint32_t pending_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using classify::fake::state;
  std::string input(reinterpret_cast<const char*>(data), size);
  classify::fake::Reset();
  // Hand the input over in pieces whose size the first byte chooses, so that
  // tokens and line ends fall across refills.
  std::size_t piece = size == 0 ? 1 : 1 + data[0] % 200;
  for (std::size_t at = 0; at < size; at += piece) {
    state.reads.push_back({input.substr(at, piece)});
  }
  ReferenceReader reference(input);
  classify::StandardStreams streams = {};

  for (int line = 0; line < 2; ++line) {
    for (int i = 0; i < 3; ++i) {
      Check(classify::ReadInteger(streams) == reference.ReadInteger());
      Check(streams.pending == reference.pending());
    }
    classify::SkipLine(streams);
    reference.SkipLine();
  }
  std::string rest;
  for (auto next = classify::GetByte(streams); !next.at_end;
       next = classify::GetByte(streams)) {
    rest += static_cast<char>(next.byte);
  }
  Check(rest == reference.Rest());
  Check(streams.pending == reference.pending());
  return 0;
}
