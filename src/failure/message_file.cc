#include "failure/message_file.h"

#include <algorithm>
#include <iterator>

#include "failure/module_path.h"
#include "platform/platform.h"

namespace classify {
namespace {

// Rows of a fixed width: a table that holds no pointers needs no relocating
// when the program is loaded at a random address.
constexpr char kKeys[kMessageCount][24] = {
    "file-not-found",        "invalid-filename", "too-many-open-files",
    "file-access-denied",    "read-beyond-end",  "disk-full",
    "invalid-numeric-input", "io-error",         "division-by-zero",
};

constexpr std::string_view kExtension = ".messages";

// Some editors start a UTF-8 file with one.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Kept out of the stack: the failure path needs no more of it than a normal
// run does.
char g_file_path[kPathSize + kExtension.size()];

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
  const auto* key =
      std::find_if(std::begin(kKeys), std::end(kKeys),
                   [&](const char* known) { return name == known; });
  if (key == std::end(kKeys)) return;
  auto index = static_cast<std::size_t>(key - std::begin(kKeys));
  std::string_view& slot = texts->text[index];
  std::string_view text = line;
  text.remove_prefix(equals + 1);
  if (text.size() > kMessageTextLimit) {
    text.remove_suffix(text.size() - kMessageTextLimit);
  }
  if (!slot.empty() || !IsPlainText(text)) return;
  // Without its "%d" the text would hide the code.
  if (index == static_cast<std::size_t>(MessageKey::kIoErrorText) &&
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

MessageTexts LoadMessageFile(char (&contents)[kMessageFileLimit]) {
  // The program's own path, with the extension of its file name replaced. A
  // cut path would lead to another folder: then the built-in texts stay.
  std::uint32_t length = 0;
  if (platform::ModuleFileName(0, g_file_path, kPathSize, &length) !=
          kNoError ||
      length == 0) {
    return {};
  }
  std::string_view name = FileNamePart({g_file_path, length});
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) {
    length = static_cast<std::uint32_t>(name.data() + dot - g_file_path);
  }
  char* end =
      std::copy(kExtension.begin(), kExtension.end(), g_file_path + length);
  *end = '\0';

  platform::Handle file = platform::kNoHandle;
  if (platform::OpenRegularFile(g_file_path, &file) != kNoError) return {};
  std::uint32_t size = 0;
  bool whole = ReadWhole(file, contents, &size);
  platform::CloseHandle(file);
  if (!whole) return {};
  return ParseMessageFile({contents, size});
}

}  // namespace classify
