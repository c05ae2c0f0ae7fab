// The messages of the failure reports: the program's own texts, or those of a
// messages file beside the program, looked for once, at the first message a
// report needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/message_file.h"
#include "platform/error_codes.h"
#include "platform/platform.h"
#include "text/decimal.h"

namespace classify {

struct MessageCatalog {
  bool looked;
  MessageTexts translated;  // texts in file
  MessageFile file;
  // The text for a code without a message of its own, with its number.
  char numbered[kMessageTextLimit + sizeof(DecimalText::bytes)];
};

// The message for an I/O code: one of the table's, or "I/O error %d" with the
// code in signed decimal. Valid until the next call.
std::string_view IoMessage(MessageCatalog& messages, ErrorCode code);
std::string_view DivisionMessage(MessageCatalog& messages);

// The code page of the messages given so far: a messages file's, whose texts
// may be UTF-8. The program's own texts are ASCII, the same in every one.
platform::CodePage MessageCodePage(const MessageCatalog& messages);

}  // namespace classify
