// Cases that every build of the program must pass the same way, and the
// form of its failure reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"

namespace classify::test {

struct Row {
  std::string input;
  std::string output;
};

// Three numbers and one more line; the exit code is 0.
inline const Row kRows[] = {
    {"1 1 1\r\n\r\n", "1Kvadratna\r\n"},
    {"3 5 2\r\n\r\n", "2Kvadratna\r\n"},
    {"1 1 -1\r\n\r\n", "-1Kvadratna\r\n"},
    {"1 2 3\r\n\r\n", "0pryamokutna\r\n"},
    {"-7 0 1\r\n\r\n", "-3pryamokutna\r\n"},
    {"2147483647 1 5\r\n\r\n", "0pryamokutna\r\n"},
    {"1073741824 0 1\r\n\r\n", "-536870912pryamokutna\r\n"},
    {"-1073741824 0 536870912\r\n\r\n", "1pryamokutna\r\n"},
    {"10 10 1\r\n\r\n", "10"},
    {"-7 0 -1\r\n\r\n", "3"},
    {"0 0 -3\r\n\r\n", "0"},
    {"-2147483648 -2147483648 3\n\n", "0pryamokutna\r\n"},
    {"2147483647 2147483647 -2147483647\n\n", "-1"},
    {"1 2 3", "0pryamokutna\r\n"},                // no line end at all
    {"1\r\n2\r\n3\r\n\r\n", "0pryamokutna\r\n"},  // three lines
    {"1 2 3 4 5\r\n\r\n", "0pryamokutna\r\n"},    // extra numbers
    {"$10 $10 $8\r\n\r\n", "2pryamokutna\r\n"},   // hexadecimal
    {"0x10\t+16 0X8\n", "2pryamokutna\r\n"},
    {"3 5 2\x1A garbage", "2Kvadratna\r\n"},  // end-of-text byte
    {"3 5 2\nlast line\nnever read\n", "2Kvadratna\r\n"},
};

// c · 4 wraps to 0, whatever a and b are; empty input and "1 2" read c as 0.
inline const char* const kDivisionByZeroInputs[] = {
    "5 6 0\r\n\r\n",
    "5 6 1073741824\r\n\r\n",
    "5 6 -1073741824\r\n\r\n",
    "5 6 -2147483648\r\n\r\n",
    "",
    "1 2",
    "$7FFFFFFF 1 $40000000\n\n",
};

// Each with a malformed number among the three.
inline const char* const kBadNumberInputs[] = {
    "a 2 3\r\n\r\n", "1 2 3x\r\n\r\n", "2147483648 1 1\n\n",
    "1 2 \xC8\n\n",  "1 2 -\n",
};

// The two failures an input can cause: the class and message a report names
// (the message as a pattern), the bytes of the report beside the module's
// name, and the inputs that cause it. Nothing is written to standard output.
struct InputFailure {
  const char* class_name;
  const char* message;
  std::size_t fixed;
  std::vector<const char*> inputs;
};

inline const InputFailure kInputFailures[] = {
    {"EDivByZero",
     "Division by zero\\.",
     67,
     {std::begin(kDivisionByZeroInputs), std::end(kDivisionByZeroInputs)}},
    {"EInOutError",
     "Invalid numeric input\\.",
     73,
     {std::begin(kBadNumberInputs), std::end(kBadNumberInputs)}},
};

// A lone option, or arguments that are no option, and what the output starts
// with; where Windows differs ("/?" is its help), what it starts with there.
struct OptionCase {
  std::vector<std::string> arguments;
  std::string output;
  std::string on_windows;  // empty: the same
};

inline const OptionCase kOptionCases[] = {
    {{"--help"}, "Usage: classify\r\n", ""},
    {{"--version"}, "classify " CLASSIFY_VERSION "\r\n", ""},
    // Anything else changes nothing: the numbers are read as always.
    {{"--help", "extra"}, "2Kvadratna\r\n", ""},
    {{"--version", "--help"}, "2Kvadratna\r\n", ""},
    {{"-h"}, "2Kvadratna\r\n", ""},
    {{"--Help"}, "2Kvadratna\r\n", ""},
    {{"--versions"}, "2Kvadratna\r\n", ""},
    {{"/?"}, "2Kvadratna\r\n", "Usage: classify\r\n"},
    {{""}, "2Kvadratna\r\n", ""},
};

// Standard streams that are missing or fail, with "3 5 2" as the input: each
// ends in an EInOutError report with exit code 1 and nothing on standard
// output. The messages are patterns; Wine is not Windows, and where it
// differs only the program's part is certain: the code it was given.
struct StreamFailure {
  const char* name;
  Stream in;
  Stream out;
  const char* on_linux;
  const char* under_wine;
};

inline const StreamFailure kStreamFailures[] = {
    {"standard input closed", Stream::kClosed, Stream::kPipe,
     "I/O error 104\\.", "I/O error [0-9]+\\."},
    {"standard output closed", Stream::kPipe, Stream::kClosed,
     "I/O error 105\\.", "I/O error [0-9]+\\."},
    {"standard input a directory", Stream::kDirectory, Stream::kPipe,
     "I/O error 1\\.", "I/O error [0-9]+\\."},
    // There, but not for reading: its read fails as a closed one's does.
    {"standard input open for writing alone", Stream::kWriteOnly, Stream::kPipe,
     "I/O error 6\\.", "I/O error [0-9]+\\."},
    // A device: q is written at the end of its statement, and fails there.
    {"standard output full", Stream::kPipe, Stream::kDevFull,
     "I/O error 112\\.", "I/O error 112\\."},
    // The output goes at exit and is lost: that is no success. Windows says
    // 232, Wine 233.
    {"standard output without reader", Stream::kPipe, Stream::kNoReader,
     "I/O error 232\\.", "I/O error 23[23]\\."},
};

// The report of a failure: the class, the program's file name, an offset of
// eight upper-case hexadecimal digits and the message, as a pattern.
std::string ReportPattern(const std::string& class_name,
                          const std::string& message,
                          const std::string& module_name);

// Expects exit code 1 and a report of that class and message (a pattern)
// naming the module, with `context` in what a failure says.
void ExpectReport(const ChildResult& result, const std::string& class_name,
                  const std::string& message, const std::string& module_name,
                  const std::string& context);

// The offset a report gives, 0 when it gives none.
std::uint64_t ReportOffset(const std::string& report);

// Texts for the two failures' messages, as a messages file gives them and as
// a report then shows them (the report converts them to the OEM code page).
struct Translation {
  std::string invalid_number;
  std::string division;
};

// A messages file with the two texts.
std::string MessagesFile(const Translation& written,
                         const std::string& line_end);

// Both failures, each as an input and the report pattern it must give.
std::vector<Row> TranslatedReports(const Translation& shown,
                                   const std::string& module_name);

}  // namespace classify::test
