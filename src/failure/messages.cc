#include <algorithm>
#include <iterator>

#include "console/output.h"
#include "failure/failure.h"
#include "failure/message_file.h"

namespace classify {

MessageCatalog Messages = {};

namespace {

// The program's own texts, by key.
constexpr std::string_view kBuiltIn[kMessageCount] = {
    "File not found",          "Invalid filename",
    "Too many open files",     "File access denied",
    "Read beyond end of file", "Disk full",
    "Invalid numeric input",   "I/O error %d",
    "Division by zero",
};

struct IoMessageEntry {
  std::int32_t code;
  MessageKey key;
};

// Searched in this order; codes 2 to 5 are also Windows' own.
constexpr IoMessageEntry kIoMessages[] = {
    {2, MessageKey::kFileNotFound},          {3, MessageKey::kInvalidFilename},
    {4, MessageKey::kTooManyOpenFiles},      {5, MessageKey::kFileAccessDenied},
    {100, MessageKey::kReadBeyondEnd},       {101, MessageKey::kDiskFull},
    {106, MessageKey::kInvalidNumericInput},
};

constexpr std::string_view kNumberField = "%d";

// The text for any other code with its "%d" replaced by the code.
char other_io_message[kMessageTextLimit + sizeof(DecimalText::bytes)];

std::string_view MessageText(MessageKey key) {
  if (!Messages.looked) {
    Messages.looked = true;
    Messages.translated = LoadMessageFile();
  }
  auto index = static_cast<std::size_t>(key);
  std::string_view translated = Messages.translated.text[index];
  return translated.empty() ? kBuiltIn[index] : translated;
}

}  // namespace

std::string_view IoMessage(std::int32_t code) {
  for (const IoMessageEntry& entry : kIoMessages) {
    if (entry.code == code) return MessageText(entry.key);
  }
  // Only the first "%d" is replaced; the text is never used as a format.
  std::string_view text = MessageText(MessageKey::kIoError);
  std::size_t field = std::min(text.find(kNumberField), text.size());
  DecimalText number = FormatDecimal(code);
  char* end = std::copy_n(text.data(), field, std::begin(other_io_message));
  end = std::copy_n(number.bytes, number.length, end);
  text.remove_prefix(std::min(field + kNumberField.size(), text.size()));
  end = std::copy(text.begin(), text.end(), end);
  return {other_io_message, static_cast<std::size_t>(end - other_io_message)};
}

std::string_view DivisionMessage() {
  return MessageText(MessageKey::kDivisionByZero);
}

}  // namespace classify
