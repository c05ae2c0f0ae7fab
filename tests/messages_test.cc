// Failure messages from a language-resource file beside the program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "failure/failure.h"
#include "failure/message_file.h"
#include "failure/messages.h"
#include "failure/process.h"
#include "fake_platform.h"

namespace classify {
namespace {

using fake::state;

const std::string kFilePath = "C:\\bin\\classify.messages";

// "Ділення" (division) in UTF-8.
const std::string kUkrainian =
    "\xD0\x94\xD1\x96\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xBD\xD1\x8F";

// The messages a report of each kind would carry.
struct ReportMessages {
  std::string invalid_number;  // code 106
  std::string access_denied;   // code 5
  std::string other;           // code 6
  std::string division;
};

const ReportMessages kBuiltIn = {"Invalid numeric input", "File access denied",
                                 "I/O error 6", "Division by zero"};

ReportMessages MessagesInForce(MessageCatalog& messages) {
  return {std::string(IoMessage(messages, 106)),
          std::string(IoMessage(messages, 5)),
          std::string(IoMessage(messages, 6)),
          std::string(DivisionMessage(messages))};
}

bool operator==(const ReportMessages& a, const ReportMessages& b) {
  return a.invalid_number == b.invalid_number &&
         a.access_denied == b.access_denied && a.other == b.other &&
         a.division == b.division;
}

std::ostream& operator<<(std::ostream& out, const ReportMessages& m) {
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
    ReportMessages expected;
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
      {"4097 bytes: ignored whole",
       true,
       {valid_line + std::string(4097 - valid_line.size(), '#')},
       kBuiltIn},
      {"exactly 4096 bytes",
       true,
       {valid_line + std::string(4096 - valid_line.size(), '#')},
       {"Invalid numeric input", "File access denied", "I/O error 6", "Null"}},
      {"handed over in small pieces",
       true,
       {full, true, 0, 0, 7},
       {"Ung\xFCltige Zahl", "Dateizugriff verweigert", "E/A-Fehler 6",
        "Division durch Null"}},
      {"4096 bytes in pieces",
       true,
       {valid_line + std::string(4096 - valid_line.size(), '#'), true, 0, 0,
        1000},
       {"Invalid numeric input", "File access denied", "I/O error 6", "Null"}},
      {"4097 bytes in pieces",
       true,
       {valid_line + std::string(4097 - valid_line.size(), '#'), true, 0, 0,
        1000},
       kBuiltIn},
      {"a read failing half way: ignored whole",
       true,
       {full, true, 5, 2, 40},
       kBuiltIn},
      {"a UTF-8 byte order mark before the first line",
       true,
       {"\xEF\xBB\xBF" + valid_line},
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
      {"the edges of the control bytes: 0x1F is one, a blank is none",
       true,
       {"division-by-zero=a\x1F"
        "b\ninvalid-numeric-input=a b\nfile-access-denied=a\x7F\n"},
       {"a b", "File access denied", "I/O error 6", "Division by zero"}},
      {"the last line needs no line end",
       true,
       {"division-by-zero=Null"},
       {"Invalid numeric input", "File access denied", "I/O error 6", "Null"}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    if (c.present) state.files[kFilePath] = c.file;
    MessageCatalog messages = {};
    EXPECT_EQ(MessagesInForce(messages), c.expected) << c.name;
  }
}

TEST(MessageFileTest, IsReadAsUtf8WithItsMarkOrWhenItIsUtf8BeyondAscii) {
  // A file without the mark is UTF-8 when it is valid UTF-8 throughout and
  // holds a letter beyond ASCII; any other in the ANSI code page.
  struct Case {
    const char* name;
    std::string contents;
    platform::CodePage code_page;
    std::string division;  // the text the file gives
  };
  const Case cases[] = {
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "division-by-zero=" +
           kUkrainian + "\r\n",
       platform::CodePage::kUtf8, kUkrainian},
      {"UTF-8 without one, as today's Notepad saves it",
       "division-by-zero=" + kUkrainian + "\r\n", platform::CodePage::kUtf8,
       kUkrainian},
      {"code page 1251, the shipped Ukrainian example's",
       "division-by-zero=\xC4\xB3\xEB\xE5\xED\xED\xFF\r\n",
       platform::CodePage::kAnsi, "\xC4\xB3\xEB\xE5\xED\xED\xFF"},
      {"ASCII alone", "division-by-zero=Null\n", platform::CodePage::kAnsi,
       "Null"},
      {"UTF-8 but for a letter cut off at the end of the file",
       "division-by-zero=" + kUkrainian + "\n# \xD1", platform::CodePage::kAnsi,
       kUkrainian},
      {"an overlong form", "division-by-zero=\xC0\xAF\n",
       platform::CodePage::kAnsi, "\xC0\xAF"},
      {"a surrogate", "division-by-zero=\xED\xA0\x80\n",
       platform::CodePage::kAnsi, "\xED\xA0\x80"},
      {"beyond U+10FFFF", "division-by-zero=\xF4\x90\x80\x80\n",
       platform::CodePage::kAnsi, "\xF4\x90\x80\x80"},
      {"the last letter there is", "division-by-zero=\xF4\x8F\xBF\xBF\n",
       platform::CodePage::kUtf8, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    MessageTexts texts = ParseMessageFile(c.contents);
    EXPECT_EQ(texts.code_page, c.code_page) << c.name;
    EXPECT_EQ(
        texts.text[static_cast<std::size_t>(MessageKey::kDivisionByZeroText)],
        c.division)
        << c.name;
  }
}

TEST(MessageFileTest, LongTextIsCutAt255Bytes) {
  fake::Reset();
  state.files[kFilePath] = {"division-by-zero=" + std::string(300, 'n') +
                            "\nio-error=%d" + std::string(300, 'e')};
  MessageCatalog messages = {};
  EXPECT_EQ(DivisionMessage(messages), std::string(255, 'n'));
  // The longest text, with the longest number in place of its "%d".
  EXPECT_EQ(IoMessage(messages, 0x80000000),
            "-2147483648" + std::string(253, 'e'));
}

TEST(MessageFileTest, LongestTextsGoThroughAWholeReport) {
  fake::Reset();
  state.modules = {{0x400000, 0x1000, "C:\\bin\\classify.exe"}};
  state.files[kFilePath] = {"io-error=" + std::string(253, 'e') + "%d\n"};
  Process process = {};
  process.streams.pending = 0x80000000;
  EXPECT_EQ(fake::RunProgram([&] { CheckIo(process); }), 1);
  std::string report = fake::WrittenTo(fake::kError);
  EXPECT_EQ(report.substr(report.size() - 269),
            std::string(253, 'e') + "-2147483648.\r\n\r\n");
}

TEST(MessageFileTest, IsLookedForOnceBesideTheProgram) {
  struct Case {
    std::string program;
    char separator;
    std::string file;
  };
  // The longest path that fits, 4095 bytes; one more is cut.
  const std::string deep = "/" + std::string(4085, 'd') + "/classify";
  const Case cases[] = {
      {"C:\\bin\\classify.exe", '\\', "C:\\bin\\classify.messages"},
      {deep, '/', deep + ".messages"},
      {"C:\\my.tools\\classify", '\\', "C:\\my.tools\\classify.messages"},
      {"/usr/bin/classify", '/', "/usr/bin/classify.messages"},
      {"/opt/.hidden", '/', "/opt/.hidden.messages"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.program_path = c.program;
    state.separator = c.separator;
    MessageCatalog messages = {};
    static_cast<void>(IoMessage(messages, 106));
    static_cast<void>(IoMessage(messages, 6));
    static_cast<void>(DivisionMessage(messages));
    EXPECT_EQ(state.calls,
              std::vector<std::string>{"OpenRegularFile(" + c.file + ")"});
  }
}

TEST(MessageFileTest, ACutProgramPathIsNeverUsedToLookForIt) {
  struct Case {
    std::string program;
    std::string planted;  // a messages file that must not be read
  };
  // The first 4095 bytes of this path name a file in another folder.
  const std::string other = "/" + std::string(4085, 'd') + "/classify";
  // A path exactly as long as the buffer: it is cut by its last byte, so
  // the file beside it is not looked for either.
  const std::string exact = "/" + std::string(4086, 'd') + "/classify";
  ASSERT_EQ(exact.size(), 4096U);
  const Case cases[] = {
      {other + "/real/classify", other + ".messages"},
      {exact, exact + ".messages"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.program_path = c.program;
    state.separator = '/';
    state.files[c.planted] = {"division-by-zero=planted\n"};
    MessageCatalog messages = {};
    EXPECT_EQ(DivisionMessage(messages), "Division by zero")
        << c.program.size();
    EXPECT_TRUE(state.calls.empty()) << c.program.size();
  }
}

TEST(MessageFileTest, IsLookedForByTheProgramsUtf8Path) {
  struct Case {
    const char* name;
    std::string ansi;  // the program's path in the ANSI code page
    std::string utf8;  // and in UTF-8
    std::uint8_t lead_byte;
    std::string file;
  };
  const Case cases[] = {
      // The ANSI path has a best-fit letter in place of one the code page
      // lacks, and so names another folder.
      {"a letter outside the code page", "C:\\My Tools u\\classify.exe",
       "C:\\My Tools \xC3\xBC\\classify.exe", 0,
       "C:\\My Tools \xC3\xBC\\classify.messages"},
      // In a double-byte ANSI code page 0x81 starts a letter; in UTF-8 it
      // ends one, and the separator after it still counts.
      {"UTF-8 bytes that look like a lead byte", "C:\\v1.2?\\classify.exe",
       "C:\\v1.2\xD0\x81\\classify.exe", 0x81,
       "C:\\v1.2\xD0\x81\\classify.messages"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.program_path = c.ansi;
    state.utf8_program_path = c.utf8;
    state.lead_byte = c.lead_byte;
    state.files[c.file] = {"division-by-zero=found\n"};
    MessageCatalog messages = {};
    EXPECT_EQ(DivisionMessage(messages), "found") << c.name;
    EXPECT_EQ(state.calls.at(0), "OpenRegularFile(" + c.file + ")") << c.name;
  }
}

TEST(MessageFileTest, TextIsCutAt255BytesBeforeAWholeLetter) {
  // Where byte 255, the first cut off, falls: inside a letter of two, three
  // or four bytes (continuation bytes of both parities), or at its start.
  // In a double-byte code page (here with the one lead byte 0x81, which may
  // also be a second byte, as in code page 932) a letter whose second byte
  // would be cut off goes whole. In a single-byte ANSI code page every byte
  // is a letter (the file is no UTF-8: it would be read as such).
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    bool utf8;  // the file starts with a byte order mark
    std::uint8_t lead_byte;
    std::string text;
    std::string message;
  };
  const std::string two_byte_at_255 = std::string(254, 'a') + "\xD0\x94" + "bc";
  const Case cases[] = {
      {"UTF-8, a two-byte letter", true, 0, two_byte_at_255,
       std::string(254, 'a')},
      {"ANSI, two letters where one would be UTF-8's", false, 0,
       std::string(254, 'a') + "\xE4\xEB" + "bc",
       std::string(254, 'a') + "\xE4"},
      {"UTF-8, a three-byte letter", true, 0,
       std::string(253, 'a') + "\xE2\x82\xAC", std::string(253, 'a')},
      {"UTF-8, odd continuation bytes", true, 0,
       std::string(253, 'a') + "\xE3\x81\xBF", std::string(253, 'a')},
      {"UTF-8, a four-byte letter", true, 0,
       std::string(252, 'a') + "\xF0\x9F\x98\x81", std::string(252, 'a')},
      {"UTF-8, a letter starting at byte 255", true, 0,
       std::string(255, 'a') + "\xD0\x94", std::string(255, 'a')},
      {"double-byte, a lead byte at byte 254", false, 0x81,
       std::string(254, 'a') + "\x81\\b", std::string(254, 'a')},
      {"double-byte, a letter whose second byte looks like a first", false,
       0x81, std::string(253, 'a') + "\x81\x81" + "bc",
       std::string(253, 'a') + "\x81\x81"},
      {"double-byte, a lead byte at byte 255", false, 0x81,
       std::string(255, 'a') + "\x81\x40", std::string(255, 'a')},
      {"double-byte, exactly 255 bytes ending in a lead byte: whole", false,
       0x81, std::string(254, 'a') + "\x81", std::string(254, 'a') + "\x81"},
      {"double-byte, letters all the way", false, 0x81,
       std::string(300, '\x81'), std::string(254, '\x81')},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.lead_byte = c.lead_byte;
    std::string file = "division-by-zero=" + c.text + "\n";
    state.files[kFilePath] = {c.utf8 ? bom + file : file};
    MessageCatalog messages = {};
    EXPECT_EQ(DivisionMessage(messages), c.message) << c.name;
  }
}

TEST(MessageFileTest, ReportKeepsTheCodePageOfItsMessages) {
  // UTF-8 texts (a file with a byte order mark) go to a console as UTF-8
  // and are converted from UTF-8 elsewhere; ANSI ones likewise from ANSI.
  struct Case {
    const char* name;
    std::string file;
    bool console;
    std::string console_call;  // the console write's code page, if any
    std::vector<platform::CodePage> conversions;
  };
  const std::string utf8_file =
      "\xEF\xBB\xBF"
      "division-by-zero=" +
      kUkrainian + "\n";
  const std::string ansi_file = "division-by-zero=\xC4\xB3\xEB\n";
  const Case cases[] = {
      {"UTF-8 to a console", utf8_file, true, "utf8", {}},
      {"UTF-8 to a file", utf8_file, false, "", {platform::CodePage::kUtf8}},
      {"ANSI to a console", ansi_file, true, "ansi", {}},
      {"ANSI to a file", ansi_file, false, "", {platform::CodePage::kAnsi}},
      {"no file, to a console", "", true, "ansi", {}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    state.modules = {{0x400000, 0x1000, "C:\\bin\\classify.exe"}};
    if (!c.file.empty()) state.files[kFilePath] = {c.file};
    state.error_is_console = c.console;
    Process process = {};
    EXPECT_EQ(fake::RunProgram(
                  [&] { ReportFailure(process, DivisionByZero(), 0x400010); }),
              1);
    EXPECT_EQ(state.conversions, c.conversions) << c.name;
    std::string console_write;
    for (const std::string& call : state.calls) {
      if (call.starts_with("WriteConsole(err,")) {
        console_write = call.substr(17, 4);
      }
    }
    EXPECT_EQ(console_write, c.console_call) << c.name;
    // Either way the report is whole, and its line end follows.
    ASSERT_EQ(state.writes.size(), 2U) << c.name;
    EXPECT_EQ(state.writes[0].bytes.substr(0, 58),
              "Exception EDivByZero in module classify.exe at 00000010.\r\n")
        << c.name;
    EXPECT_EQ(state.writes[1].bytes, "\r\n") << c.name;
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
    Process process = {};
    EXPECT_EQ(fake::RunProgram(
                  [&] { ReportFailure(process, DivisionByZero(), 0x400010); }),
              1);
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
