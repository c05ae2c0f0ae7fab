// Failure messages in the user's language, from a file beside the program.
//
// The file is named after the program with the extension ".messages" (for
// classify.exe, classify.messages) and holds "key=text" lines. It is read
// once, when a failure report first needs a message; a normal run never looks
// for it. Anything wrong with it leaves the program's own texts in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace classify {

enum class MessageKey {
  kFileNotFound,
  kInvalidFilename,
  kTooManyOpenFiles,
  kFileAccessDenied,
  kReadBeyondEnd,
  kDiskFull,
  kInvalidNumericInput,
  kIoError,  // the text for any other code; its first "%d" becomes the code
  kDivisionByZero,
  kCount,
};

inline constexpr std::size_t kMessageCount =
    static_cast<std::size_t>(MessageKey::kCount);

// A larger file is ignored whole; a longer text is cut.
inline constexpr std::uint32_t kMessageFileLimit = 4096;
inline constexpr std::uint32_t kMessageTextLimit = 255;

// The texts a file gives, by key; an empty one was not given.
struct MessageTexts {
  std::string_view text[kMessageCount];
};

// The texts in force: looked for once, at the first message a report needs.
struct MessageCatalog {
  bool looked;
  MessageTexts translated;
};

extern MessageCatalog Messages;

// Takes the first good line for each key and ignores every other line.
MessageTexts ParseMessageFile(std::string_view contents);

// Finds the file beside the program and reads it. Gives no texts when there
// is none or it cannot be read in full.
MessageTexts LoadMessageFile();

}  // namespace classify
