// Failure messages from a language-resource file beside the program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "failure/failure.h"
#include "failure/message_file.h"
#include "fake_platform.h"

namespace classify {
namespace {

using fake::state;

const std::string kFilePath = "C:\\bin\\classify.messages";

// The messages a report of each kind would carry.
struct Messages4 {
  std::string invalid_number;  // code 106
  std::string access_denied;   // code 5
  std::string other;           // code 6
  std::string division;
};

const Messages4 kBuiltIn = {"Invalid numeric input", "File access denied",
                            "I/O error 6", "Division by zero"};

Messages4 MessagesInForce() {
  return {std::string(IoMessage(106)), std::string(IoMessage(5)),
          std::string(IoMessage(6)), std::string(DivisionMessage())};
}

bool operator==(const Messages4& a, const Messages4& b) {
  return a.invalid_number == b.invalid_number &&
         a.access_denied == b.access_denied && a.other == b.other &&
         a.division == b.division;
}

std::ostream& operator<<(std::ostream& out, const Messages4& m) {
  return out << "{" << m.invalid_number << " | " << m.access_denied << " | "
             << m.other << " | " << m.division << "}";
}

TEST(MessageFileTest, TextsComeFromTheFileOrStayBuiltIn) {
  const std::string full =
      "# German\n"
      "file-not-found=Datei nicht gefunden\n"
      "invalid-filename=Ungueltiger Dateiname\n"
      "too-many-open-files=Zu viele offene Dateien\n"
      "file-access-denied=Dateizugriff verweigert\n"
      "read-beyond-end=Lesen hinter dem Dateiende\n"
      "disk-full=Datentraeger voll\n"
      "invalid-numeric-input=Ung\xFCltige Zahl\n"
      "io-error=E/A-Fehler %d\n"
      "division-by-zero=Division durch Null\n";
  const std::string valid_line = "division-by-zero=Null\n";
  struct Case {
    const char* name;
    bool present;
    fake::File file;
    Messages4 expected;
  };
  const Case cases[] = {
      {"full translation",
       true,
       {full},
       {"Ung\xFCltige Zahl", "Dateizugriff verweigert", "E/A-Fehler 6",
        "Division durch Null"}},
      {"partial translation",
       true,
       {"division-by-zero=Durch Null\n"},
       {"Invalid numeric input", "File access denied", "I/O error 6",
        "Durch Null"}},
      {"no file", false, {}, kBuiltIn},
      {"empty file", true, {""}, kBuiltIn},
      {"larger than the bound: ignored whole",
       true,
       {valid_line + std::string(kMessageFileLimit, '#')},
       kBuiltIn},
      {"exactly at the bound",
       true,
       {valid_line + std::string(kMessageFileLimit - valid_line.size(), '#')},
       {"Invalid numeric input", "File access denied", "I/O error 6", "Null"}},
      {"a directory, a pipe or a device", true, {full, false}, kBuiltIn},
      {"unreadable", true, {full, true, 5}, kBuiltIn},
      {"malformed, unknown and duplicate lines, CR LF",
       true,
       {"no equals sign\r\n=no key\r\nunknown-key=x\r\n"
        " division-by-zero=leading blank\r\nDIVISION-BY-ZERO=case\r\n"
        "division-by-zero=first\r\ndivision-by-zero=second\r\n"
        "file-access-denied=\r\nfile-access-denied=Verweigert\r\n"},
       {"Invalid numeric input", "Verweigert", "I/O error 6", "first"}},
      {"format strings are text",
       true,
       {"io-error=%s %n %x %d %d%%\ninvalid-numeric-input=%s%n%p\n"},
       {"%s%n%p", "File access denied", "%s %n %x 6 %d%%", "Division by zero"}},
      {"a code text without its number is refused",
       true,
       {"io-error=E/A-Fehler\n"},
       kBuiltIn},
      {"control bytes are refused",
       true,
       {"division-by-zero=\x1b[2Jgone\ninvalid-numeric-input=a\x01"
        "b\nfile-access-denied=tab\tis fine\n"},
       {"Invalid numeric input", "tab\tis fine", "I/O error 6",
        "Division by zero"}},
      {"the last line needs no line end",
       true,
       {"division-by-zero=Null"},
       {"Invalid numeric input", "File access denied", "I/O error 6", "Null"}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    if (c.present) state.files[kFilePath] = c.file;
    EXPECT_EQ(MessagesInForce(), c.expected) << c.name;
  }
}

TEST(MessageFileTest, LongTextIsCut) {
  fake::Reset();
  state.files[kFilePath] = {"division-by-zero=" + std::string(300, 'n')};
  EXPECT_EQ(DivisionMessage(), std::string(kMessageTextLimit, 'n'));
}

TEST(MessageFileTest, IsLookedForOnceBesideTheProgram) {
  struct Case {
    std::string program;
    char separator;
    std::string file;
  };
  const Case cases[] = {
      {"C:\\bin\\classify.exe", '\\', "C:\\bin\\classify.messages"},
      {"C:\\my.tools\\classify", '\\', "C:\\my.tools\\classify.messages"},
      {"/usr/bin/classify", '/', "/usr/bin/classify.messages"},
      {"/opt/.hidden", '/', "/opt/.hidden.messages"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.program_path = c.program;
    state.separator = c.separator;
    static_cast<void>(IoMessage(106));
    static_cast<void>(IoMessage(6));
    static_cast<void>(DivisionMessage());
    EXPECT_EQ(state.calls,
              std::vector<std::string>{"OpenRegularFile(" + c.file + ")"});
  }
}

TEST(MessageFileTest, TranslatedReportKeepsTheClosingRule) {
  struct Case {
    std::string text;
    std::string message_line;
  };
  const Case cases[] = {
      {"Durch Null", "Durch Null.\r\n"},
      {"Durch Null.", "Durch Null.\r\n"},
      {"Durch Null ", "Durch Null .\r\n"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.modules = {{0x400000, 0x1000, "C:\\bin\\classify.exe"}};
    state.files[kFilePath] = {"division-by-zero=" + c.text + "\n"};
    EXPECT_EQ(fake::RunProgram([] { ReportDivisionFault(0x400010); }), 1);
    EXPECT_EQ(fake::WrittenTo(fake::kError),
              "Exception EDivByZero in module classify.exe at 00000010.\r\n" +
                  c.message_line + "\r\n");
  }
}

TEST(MessageFileTest, ShippedTranslationGivesEveryText) {
  std::ifstream file(
      std::string(CLASSIFY_SOURCE_DIR) + "/examples/uk/classify.messages",
      std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(file)),
                       std::istreambuf_iterator<char>());
  ASSERT_LE(contents.size(), kMessageFileLimit);
  MessageTexts texts = ParseMessageFile(contents);
  for (std::string_view text : texts.text) EXPECT_FALSE(text.empty());
}

}  // namespace
}  // namespace classify
