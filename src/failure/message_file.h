// Failure messages in the user's language, from a file beside the program.
//
// The file is named after the program with the extension ".messages" (for
// classify.exe, classify.messages) and holds "key=text" lines. It is read
// once, when a failure report first needs a message; a normal run never looks
// for it. Anything wrong with it leaves the program's own texts in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "failure/module_path.h"
#include "platform/platform.h"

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

// Each message: its key, its name in a messages file and the program's own
// text. The texts are arrays, not pointers: a table of pointers would need
// relocating when the program is loaded at a random address, and the program
// without a C library starts without relocating. The same holds for every
// constant text of the program. For the same reason the table is no inline
// variable: 32-bit ARM code would reach such a shared object through a
// pointer. Only the messages file's reader uses it (and OwnText).
struct MessageRow {
  MessageKey key;
  char name[24];
  char text[24];
};

constexpr MessageRow kMessageTable[] = {
    {MessageKey::kFileNotFoundText, "file-not-found", "File not found"},
    {MessageKey::kInvalidFilenameText, "invalid-filename", "Invalid filename"},
    {MessageKey::kTooManyOpenFilesText, "too-many-open-files",
     "Too many open files"},
    {MessageKey::kFileAccessDeniedText, "file-access-denied",
     "File access denied"},
    {MessageKey::kReadBeyondEndText, "read-beyond-end",
     "Read beyond end of file"},
    {MessageKey::kDiskFullText, "disk-full", "Disk full"},
    {MessageKey::kInvalidNumericInputText, "invalid-numeric-input",
     "Invalid numeric input"},
    {MessageKey::kIoErrorText, "io-error", "I/O error %d"},
    {MessageKey::kDivisionByZeroText, "division-by-zero", "Division by zero"},
};

// One row per message, each at its key's place.
constexpr bool EveryMessageHasItsRow() {
  if (std::size(kMessageTable) != kMessageCount) return false;
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    if (static_cast<std::size_t>(kMessageTable[i].key) != i) return false;
  }
  return true;
}
static_assert(EveryMessageHasItsRow());

// A larger file is ignored whole; a longer text is cut.
inline constexpr std::uint32_t kMessageFileLimit = 4096;
inline constexpr std::uint32_t kMessageTextLimit = 255;

// The texts a file gives, by key; an empty one was not given. They are in
// UTF-8 when the file starts with a UTF-8 byte order mark, or is UTF-8
// throughout and holds a letter beyond ASCII (as today's editors save it,
// without the mark), and otherwise in the ANSI code page.
struct MessageTexts {
  std::string_view text[kMessageCount];
  platform::CodePage code_page;
};

// What follows the program's name, in place of its extension.
inline constexpr std::string_view kMessageFileExtension = ".messages";

// The file as read, and the room to make its path in.
struct MessageFile {
  char path[kPathSize + kMessageFileExtension.size()];
  char contents[kMessageFileLimit];
};

// The program's own text for a key.
std::string_view OwnText(MessageKey key);

// Takes the first good line for each key and ignores every other line.
MessageTexts ParseMessageFile(std::string_view contents);

// Finds the file beside the program and reads it. Gives no texts when there
// is none or it cannot be read in full.
MessageTexts LoadMessageFile(MessageFile& file);

}  // namespace classify
