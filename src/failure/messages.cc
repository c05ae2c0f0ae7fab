/*
 * Turns an error code or a division by zero into the words of a report. The first request loads
 * the messages file into the catalog. Each request then takes the file's text or, where that is
 * empty, the program's own.
 */
#include "failure/messages.h"

#include <algorithm>
#include <iterator>

namespace classify {
namespace {

struct IoMessageEntry {
  ErrorCode code;
  MessageKey key;
};

// Searched in this order; codes 2 to 5 are also Windows' own.
constexpr IoMessageEntry kIoMessages[] = {
    {kFileNotFound, MessageKey::kFileNotFoundText},
    {kPathNotFound, MessageKey::kInvalidFilenameText},
    {kTooManyOpenFiles, MessageKey::kTooManyOpenFilesText},
    {kAccessDenied, MessageKey::kFileAccessDeniedText},
    {kIoReadBeyondEnd, MessageKey::kReadBeyondEndText},
    {kIoDiskFull, MessageKey::kDiskFullText},
    {kIoInvalidNumber, MessageKey::kInvalidNumericInputText},
};

constexpr std::string_view kNumberField = "%d";

std::string_view MessageText(MessageCatalog& messages, MessageKey key) {
  if (!messages.looked) {
    // Set before the load, so a file that is missing or unreadable is not tried again.
    messages.looked = true;
    // These texts are views into messages.file, so the catalog must stay in place while they are
    // used.
    messages.translated = LoadMessageFile(messages.file);
  }
  auto index = static_cast<std::size_t>(key);
  std::string_view translated = messages.translated.text[index];
  return translated.empty() ? OwnText(key) : translated;
}

}  // namespace

std::string_view IoMessage(MessageCatalog& messages, ErrorCode code) {
  for (const IoMessageEntry& entry : kIoMessages) {
    if (entry.code == code) return MessageText(messages, entry.key);
  }
  // Only the first "%d" is replaced; the text is never used as a format.
  std::string_view text = MessageText(messages, MessageKey::kIoErrorText);
  // Code 112 has no row: in "I/O error %d" the field is at 10, giving "I/O error 112".
  std::size_t field = std::min(text.find(kNumberField), text.size());
  DecimalText number = FormatDecimal(static_cast<std::int32_t>(code));
  char* end = std::copy_n(text.data(), field, std::begin(messages.numbered));
  end = std::copy_n(number.bytes, number.length, end);
  text.remove_prefix(std::min(field + kNumberField.size(), text.size()));
  end = std::copy(text.begin(), text.end(), end);
  return {messages.numbered, static_cast<std::size_t>(end - messages.numbered)};
}

std::string_view DivisionMessage(MessageCatalog& messages) {
  return MessageText(messages, MessageKey::kDivisionByZeroText);
}

// Call it after fetching a message, since the first fetch settles the code page.
platform::CodePage MessageCodePage(const MessageCatalog& messages) {
  return messages.translated.code_page;
}

}  // namespace classify
