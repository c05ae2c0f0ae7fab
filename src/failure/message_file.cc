#include "failure/message_file.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"

namespace classify {
namespace {

// What a file saved as UTF-8 by Windows' editors starts with.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether a text is UTF-8 throughout (no overlong form, no surrogate, nothing
// beyond U+10FFFF, no letter cut off at its end) and holds a letter beyond
// ASCII. A text in a Windows ANSI code page almost never is, once it holds
// such a letter, so a file saved as UTF-8 without a byte order mark, as
// today's editors save it, is taken for what it is.
bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    beyond_ascii = true;
    // The letter's length, and the range its second byte must lie in.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      if (byte == 0xE0) low = 0xA0;   // else overlong
      if (byte == 0xED) high = 0x9F;  // else a surrogate
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      if (byte == 0xF0) low = 0x90;   // else overlong
      if (byte == 0xF4) high = 0x8F;  // else beyond U+10FFFF
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    auto second = static_cast<std::uint8_t>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return beyond_ascii;
}

// A text with control bytes (a NUL, an escape) other than TAB is refused: the
// report must be plain text.
bool IsPlainText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

// Cuts a text to the longest it may be, never inside a letter: the full stop
// a report adds would otherwise stand for the letter's missing byte.
std::string_view CutText(std::string_view text, platform::CodePage code_page) {
  if (text.size() <= kMessageTextLimit) return text;
  std::size_t end = kMessageTextLimit;
  if (code_page == platform::CodePage::kUtf8) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;  // text[end] goes on a letter that starts before it
    }
    return {text.data(), end};
  }
  // In a double-byte code page a second byte may look like a first one, so
  // the letters are counted from the start.
  end = 0;
  for (;;) {
    auto byte = static_cast<std::uint8_t>(text[end]);
    std::size_t next = end + (platform::IsLeadByte(byte) ? 2 : 1);
    if (next > kMessageTextLimit) return {text.data(), end};
    end = next;
  }
}

void TakeLine(std::string_view line, MessageTexts* texts) {
  if (line.empty() || line.front() == '#') return;
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view name(line.data(), equals);
  const MessageRow* row =
      std::find_if(std::begin(kMessageTable), std::end(kMessageTable),
                   [&](const MessageRow& known) { return name == known.name; });
  if (row == std::end(kMessageTable)) return;
  auto index = static_cast<std::size_t>(row->key);
  std::string_view& slot = texts->text[index];
  line.remove_prefix(equals + 1);
  std::string_view text = CutText(line, texts->code_page);
  if (!slot.empty() || !IsPlainText(text)) return;
  // Without its "%d" the text would hide the code.
  if (row->key == MessageKey::kIoErrorText &&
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

std::string_view OwnText(MessageKey key) {
  return kMessageTable[static_cast<std::size_t>(key)].text;
}

MessageTexts ParseMessageFile(std::string_view contents) {
  MessageTexts texts = {};
  texts.code_page = platform::CodePage::kAnsi;
  if (contents.starts_with(kByteOrderMark)) {
    contents.remove_prefix(kByteOrderMark.size());
    texts.code_page = platform::CodePage::kUtf8;
  } else if (IsUtf8BeyondAscii(contents)) {
    texts.code_page = platform::CodePage::kUtf8;
  }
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
  // cut path, or one in a code page that lacks a letter of it, would lead to
  // another folder: so the path is UTF-8, and a cut one is never used.
  constexpr platform::CodePage kUtf8 = platform::CodePage::kUtf8;
  std::uint32_t length = 0;
  if (platform::ModuleFileName(0, kUtf8, file.path, kPathSize, &length) !=
          kNoError ||
      length == 0) {
    return {};
  }
  std::string_view name = FileNamePart({file.path, length}, kUtf8);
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
