// The arguments a Windows program finds in its one command line, split by
// the rules Windows programs use.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/command_line.h"

namespace classify::platform {
namespace {

TEST(CommandLineTest, ArgumentsFollowTheProgramsName) {
  struct Case {
    std::string line;
    std::uint32_t count;
    std::string first;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"classify.exe", 0, ""},
      {"classify.exe   \t", 0, ""},
      {"classify.exe --help", 1, "--help"},
      {"classify.exe\t/?", 1, "/?"},
      {"  classify.exe   --version  ", 1, "--version"},
      {"classify.exe --help extra", 2, "--help"},
      {R"("C:\Program Files\classify.exe" /?)", 1, "/?"},
      {R"("C:\Program Files\classify.exe")", 0, ""},
      {R"(C:\bin\classify.exe "a b" c)", 2, "a b"},
      // Quotes are taken away, as cmd.exe users write them.
      {R"(classify.exe "--help")", 1, "--help"},
      {R"(classify.exe "/?")", 1, "/?"},
      {R"(classify.exe --"vers"ion)", 1, "--version"},
      {R"(classify.exe "--help" "")", 2, "--help"},
      {R"(classify.exe "")", 1, ""},
      {R"(classify.exe "" --help)", 2, ""},
      // Backslashes count only before a quote: halved, and an odd run makes
      // the quote a letter.
      {R"(classify.exe a\b)", 1, R"(a\b)"},
      {R"(classify.exe a\\b)", 1, R"(a\\b)"},
      {R"(classify.exe \"--help\")", 1, R"("--help")"},
      {R"(classify.exe \\"--help")", 1, R"(\--help)"},
      {R"(classify.exe "a\\" b)", 2, R"(a\)"},
      {R"(classify.exe "a\\\" b")", 1, R"(a\" b)"},
      // Inside quotes a doubled quote stands for itself.
      {R"(classify.exe "a""b")", 1, R"(a"b)"},
      {R"(classify.exe a""b)", 1, "ab"},
      {R"(classify.exe "unclosed --help)", 1, "unclosed --help"},
      // The program's name keeps its backslashes and ends at a blank
      // outside quotes.
      {R"("C:\a b\"x.exe --help)", 1, "--help"},
      {R"(C:\a\"b c\classify.exe" --help)", 1, "--help"},
      // Only what could be an option is kept: a longer first argument, or
      // one with letters outside ASCII, is no option, but counts.
      {"classify.exe --help-me-with-this-please", 1, ""},
      {"classify.exe --h\xC3\xA9lp", 1, ""},
  };
  for (const Case& c : cases) {
    char first[kFirstArgumentSize];
    Arguments arguments = ArgumentsOf(std::string_view(c.line), first);
    EXPECT_EQ(arguments.count, c.count) << c.line;
    EXPECT_EQ(arguments.first, c.first) << c.line;
  }
}

TEST(CommandLineTest, TheWideCommandLineSplitsTheSameWay) {
  struct Case {
    std::u16string line;
    std::uint32_t count;
    std::string first;
  };
  const Case cases[] = {
      {uR"("C:\Мої програми\classify.exe" "--help")", 1, "--help"},
      {uR"(C:\Мої програми\classify.exe --help)", 2, ""},
      {uR"("C:\我的\classify.exe" /? Київ)", 2, "/?"},
      {uR"(classify.exe Київ)", 1, ""},
  };
  for (const Case& c : cases) {
    char first[kFirstArgumentSize];
    Arguments arguments = ArgumentsOf(std::u16string_view(c.line), first);
    EXPECT_EQ(arguments.count, c.count);
    EXPECT_EQ(arguments.first, c.first);
  }
}

}  // namespace
}  // namespace classify::platform
