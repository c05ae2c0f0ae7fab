// Runs the messages file's parser over arbitrary bytes, as a user's file may
// hold, and the numbered text over the code they choose. The sanitizers
// catch a read past the file; the checks catch a text that breaks the
// report: too long, with a control byte, or with its code anywhere but
// where its "%d" was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "failure/message_file.h"
#include "failure/messages.h"
#include "fake_platform.h"
#include "fuzz/check.h"
#include "text/decimal.h"

namespace {

using classify::fuzz::Check;

bool IsPlainText(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) return false;
  }
  return true;
}

// The code the data's last four bytes make, one no table row has.
classify::ErrorCode CodeOf(const std::uint8_t* data, std::size_t size) {
  classify::ErrorCode code = 7;
  if (size >= 4) std::memcpy(&code, data + size - 4, 4);
  return code >= 2 && code <= 106 ? code + 1000 : code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using classify::fake::state;
  const char* first = reinterpret_cast<const char*>(data);
  classify::fake::Reset();
  // A double-byte code page, where the first byte is a lead byte, or a
  // single-byte one.
  state.lead_byte = size > 0 && data[0] % 2 == 1 ? 0x81 : 0;

  // Each text lies within the file, is at most 255 bytes, is plain, and the
  // numbered one keeps its "%d".
  classify::MessageTexts texts = classify::ParseMessageFile({first, size});
  for (std::size_t i = 0; i < classify::kMessageCount; ++i) {
    std::string_view text = texts.text[i];
    if (text.empty()) continue;
    Check(text.data() >= first && text.data() + text.size() <= first + size);
    Check(text.size() <= classify::kMessageTextLimit);
    Check(IsPlainText(text));
  }
  constexpr auto kIoError =
      static_cast<std::size_t>(classify::MessageKey::kIoErrorText);
  std::string_view numbered = texts.text[kIoError];
  Check(numbered.empty() || numbered.find("%d") != std::string_view::npos);

  // The same file beside the program: the numbered text with the code in
  // place of its first "%d", and nothing else changed.
  state.files["C:\\bin\\classify.messages"] = {std::string(first, size)};
  classify::MessageCatalog messages = {};
  classify::ErrorCode code = CodeOf(data, size);
  std::string_view message = classify::IoMessage(messages, code);
  std::string_view text =
      numbered.empty() ? std::string_view("I/O error %d") : numbered;
  std::size_t field = text.find("%d");
  classify::DecimalText decimal =
      classify::FormatDecimal(static_cast<std::int32_t>(code));
  std::string expected(text.substr(0, field));
  expected.append(decimal.bytes, decimal.length);
  expected.append(text.substr(field + 2));
  Check(message == expected);
  return 0;
}
