#include "failure/message_file.h"

#include <algorithm>
#include <iterator>

#include "failure/failure.h"
#include "platform/platform.h"

namespace classify {
namespace {

constexpr std::string_view kKeys[kMessageCount] = {
    "file-not-found",        "invalid-filename", "too-many-open-files",
    "file-access-denied",    "read-beyond-end",  "disk-full",
    "invalid-numeric-input", "io-error",         "division-by-zero",
};

constexpr std::string_view kExtension = ".messages";
constexpr std::uint32_t kPathSize = 261;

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
  const auto* key = std::find(std::begin(kKeys), std::end(kKeys),
                              std::string_view(line.data(), equals));
  if (key == std::end(kKeys)) return;
  std::string_view& slot = texts->text[key - std::begin(kKeys)];
  std::string_view text = line;
  text.remove_prefix(equals + 1);
  if (text.size() > kMessageTextLimit) {
    text.remove_suffix(text.size() - kMessageTextLimit);
  }
  if (!slot.empty() || !IsPlainText(text)) return;
  // Without its "%d" the text would hide the code.
  if (*key == kKeys[static_cast<std::size_t>(MessageKey::kIoError)] &&
      text.find("%d") == std::string_view::npos) {
    return;
  }
  slot = text;
}

// Reads the whole file into contents; false when it fails or is larger.
bool ReadWhole(platform::Handle file, std::uint8_t* contents,
               std::uint32_t* size) {
  *size = 0;
  for (;;) {
    std::uint32_t got = 0;
    if (*size == kMessageFileLimit) {
      std::uint8_t beyond = 0;
      return platform::ReadHandle(file, &beyond, 1, &got) && got == 0;
    }
    if (!platform::ReadHandle(file, contents + *size, kMessageFileLimit - *size,
                              &got)) {
      return false;
    }
    if (got == 0) return true;
    *size += got;
  }
}

std::uint8_t file_contents[kMessageFileLimit];

}  // namespace

MessageTexts ParseMessageFile(std::string_view contents) {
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

MessageTexts LoadMessageFile() {
  // The program's own path, with the extension of its file name replaced.
  char path[kPathSize + kExtension.size()];
  std::uint32_t length = platform::ModuleFileName(0, path, kPathSize);
  if (length == 0) return {};
  std::string_view name = FileNamePart({path, length});
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) {
    length = static_cast<std::uint32_t>(name.data() + dot - path);
  }
  char* end = std::copy(kExtension.begin(), kExtension.end(), path + length);
  *end = '\0';

  platform::Handle file = platform::OpenRegularFile(path);
  if (file == platform::kInvalidHandle) return {};
  std::uint32_t size = 0;
  bool whole = ReadWhole(file, file_contents, &size);
  platform::CloseHandle(file);
  if (!whole) return {};
  return ParseMessageFile({reinterpret_cast<const char*>(file_contents), size});
}

}  // namespace classify
