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
  kFileNotFoundText,
  kInvalidFilenameText,
  kTooManyOpenFilesText,
  kFileAccessDeniedText,
  kReadBeyondEndText,
  kDiskFullText,
  kInvalidNumericInputText,
  kIoErrorText,  // the text for any other code; its first "%d" becomes the code
  kDivisionByZeroText,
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

// Takes the first good line for each key and ignores every other line, and a
// UTF-8 byte order mark before the first.
MessageTexts ParseMessageFile(std::string_view contents);

// Finds the file beside the program and reads it into contents. Gives no
// texts when there is none or it cannot be read in full.
MessageTexts LoadMessageFile(char (&contents)[kMessageFileLimit]);

}  // namespace classify
