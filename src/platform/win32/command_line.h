// The program's arguments from the command line Windows hands it as one text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace classify::platform {

// The next word of a command line from *at, moving *at past it: a run of
// bytes up to a blank, in which double quotes group blanks in (as around a
// program path with spaces). The word keeps its quotes: the program only asks
// whether an argument is exactly "--help", "--version" or "/?".
constexpr std::string_view NextWord(std::string_view line, std::size_t* at) {
  while (*at < line.size() && (line[*at] == ' ' || line[*at] == '\t')) ++*at;
  std::size_t start = *at;
  bool quoted = false;
  for (; *at < line.size(); ++*at) {
    if (line[*at] == '"') quoted = !quoted;
    if (!quoted && (line[*at] == ' ' || line[*at] == '\t')) break;
  }
  return {line.data() + start, *at - start};
}

// The arguments after the program's own name.
constexpr Arguments ArgumentsOf(std::string_view line) {
  std::size_t at = 0;
  NextWord(line, &at);  // the program
  Arguments arguments = {0, {}};
  for (std::string_view word = NextWord(line, &at); !word.empty();
       word = NextWord(line, &at)) {
    if (arguments.count++ == 0) arguments.first = word;
  }
  return arguments;
}

}  // namespace classify::platform
