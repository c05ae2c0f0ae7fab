#include "failure/message_file.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"

namespace classify {
namespace {

// Some editors start a UTF-8 file with one.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A text with control bytes (a NUL, an escape) other than TAB is refused: the
// report must be plain text.
bool IsPlainText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

void TakeLine(std::string_view line, MessageTexts* texts) {
  if (line.empty() || line.front() == '#') return;
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view name(line.data(), equals);
  const MessageRow* row =
      std::find_if(std::begin(kMessageTable), std::end(kMessageTable),
                   [&](const MessageRow& known) { return name == known.key; });
  if (row == std::end(kMessageTable)) return;
  auto index = static_cast<std::size_t>(row->message);
  std::string_view& slot = texts->text[index];
  std::string_view text = line;
  text.remove_prefix(equals + 1);
  if (text.size() > kMessageTextLimit) {
    text.remove_suffix(text.size() - kMessageTextLimit);
  }
  if (!slot.empty() || !IsPlainText(text)) return;
  // Without its "%d" the text would hide the code.
  if (row->message == MessageKey::kIoErrorText &&
      text.find("%d") == std::string_view::npos) {
    return;
  }
  slot = text;
}

// Reads the whole file into contents; fails when a read fails or the file is
// larger.
bool ReadWhole(platform::Handle file, char* contents, std::uint32_t* size) {
  auto* buffer = reinterpret_cast<std::uint8_t*>(contents);
  *size = 0;
  for (;;) {
    std::uint32_t got = 0;
    if (*size == kMessageFileLimit) {
      std::uint8_t beyond = 0;
      return platform::ReadHandle(file, &beyond, 1, &got) == kNoError &&
             got == 0;
    }
    if (platform::ReadHandle(file, buffer + *size, kMessageFileLimit - *size,
                             &got) != kNoError) {
      return false;
    }
    if (got == 0) return true;
    *size += got;
  }
}

}  // namespace

MessageTexts ParseMessageFile(std::string_view contents) {
  if (contents.starts_with(kByteOrderMark)) {
    contents.remove_prefix(kByteOrderMark.size());
  }
  MessageTexts texts = {};
  while (!contents.empty()) {
    std::size_t end = std::min(contents.find('\n'), contents.size());
    std::string_view line(contents.data(), end);
    contents.remove_prefix(std::min(end + 1, contents.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    TakeLine(line, &texts);
  }
  return texts;
}

MessageTexts LoadMessageFile(MessageFile& file) {
  // The program's own path, with the extension of its file name replaced. A
  // cut path would lead to another folder: then the built-in texts stay.
  std::uint32_t length = 0;
  if (platform::ModuleFileName(0, file.path, kPathSize, &length) != kNoError ||
      length == 0) {
    return {};
  }
  std::string_view name = FileNamePart({file.path, length});
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) {
    length = static_cast<std::uint32_t>(name.data() + dot - file.path);
  }
  char* end = std::copy(kMessageFileExtension.begin(),
                        kMessageFileExtension.end(), file.path + length);
  *end = '\0';

  platform::Handle opened = platform::kNoHandle;
  if (platform::OpenRegularFile(file.path, &opened) != kNoError) return {};
  std::uint32_t size = 0;
  bool whole = ReadWhole(opened, file.contents, &size);
  platform::CloseHandle(opened);
  if (!whole) return {};
  return ParseMessageFile({file.contents, size});
}

}  // namespace classify
