// The program's arguments from the command line Windows hands it as one text,
// split by the rules Windows programs use (those of the Microsoft C runtime).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace classify::platform {

// Room for the first argument: longer than every option, so that an argument
// that only starts like one never passes for it.
inline constexpr std::size_t kFirstArgumentSize = 16;

template <typename Char>
class CommandLine {
 public:
  explicit constexpr CommandLine(std::basic_string_view<Char> line)
      : line_(line) {}

  // Passes over the program's name: up to a blank outside double quotes.
  // Backslashes are only part of its path. Blanks before it are passed over
  // too, though Windows itself never puts any there.
  constexpr void SkipProgramName() {
    while (More() && IsBlank(line_[at_])) ++at_;
    bool quoted = false;
    for (; More() && (quoted || !IsBlank(line_[at_])); ++at_) {
      if (line_[at_] == '"') quoted = !quoted;
    }
  }

  // Reads the next argument, decoding it into first when it is given. False
  // when there is none. Blanks separate arguments; double quotes group them
  // into one, and inside quotes a doubled quote stands for itself. A run of
  // backslashes before a quote is halved, and when it was odd the quote is
  // a letter; any other backslash is a letter.
  constexpr bool NextArgument(char (*first)[kFirstArgumentSize],
                              std::size_t* length) {
    while (More() && IsBlank(line_[at_])) ++at_;
    if (!More()) return false;
    bool quoted = false;
    bool fits = true;
    std::size_t count = 0;
    auto put = [&](Char letter, std::size_t times) {
      if (first == nullptr) return;
      // Only ASCII can make an option; anything else spoils the match.
      bool plain = letter > 0 && letter < 0x80;
      for (; times > 0; --times) {
        if (!plain || count + 1 >= kFirstArgumentSize) {
          fits = false;
        } else {
          (*first)[count++] = static_cast<char>(letter);
        }
      }
    };
    while (More() && (quoted || !IsBlank(line_[at_]))) {
      Char letter = line_[at_];
      if (letter == '\\') {
        std::size_t backslashes = 0;
        for (; More() && line_[at_] == '\\'; ++at_) ++backslashes;
        bool before_quote = More() && line_[at_] == '"';
        put('\\', before_quote ? backslashes / 2 : backslashes);
        if (before_quote && backslashes % 2 == 1) {
          put('"', 1);
          ++at_;
        }
      } else if (letter == '"') {
        if (quoted && at_ + 1 < line_.size() && line_[at_ + 1] == '"') {
          put('"', 1);
          ++at_;
        } else {
          quoted = !quoted;
        }
        ++at_;
      } else {
        put(letter, 1);
        ++at_;
      }
    }
    if (length != nullptr) *length = fits ? count : 0;
    return true;
  }

 private:
  [[nodiscard]] constexpr bool More() const { return at_ < line_.size(); }
  static constexpr bool IsBlank(Char letter) {
    return letter == ' ' || letter == '\t';
  }

  std::basic_string_view<Char> line_;
  std::size_t at_ = 0;
};

// The arguments after the program's own name, the first decoded into first.
// A first argument that could be no option (too long, or not ASCII) is given
// as empty: it still counts.
template <typename Char>
constexpr Arguments ArgumentsOf(std::basic_string_view<Char> line,
                                char (&first)[kFirstArgumentSize]) {
  CommandLine<Char> words(line);
  words.SkipProgramName();
  Arguments arguments = {0, {}};
  std::size_t length = 0;
  if (!words.NextArgument(&first, &length)) return arguments;
  arguments = {1, {first, length}};
  while (words.NextArgument(nullptr, nullptr)) ++arguments.count;
  return arguments;
}

}  // namespace classify::platform
