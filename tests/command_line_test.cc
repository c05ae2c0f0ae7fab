// The arguments a Windows program finds in its one command line.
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
      {R"(C:\bin\classify.exe "a b" c)", 2, R"("a b")"},
      {"classify.exe \"--help\"", 1, "\"--help\""},  // quotes stay
  };
  for (const Case& c : cases) {
    Arguments arguments = ArgumentsOf(c.line);
    EXPECT_EQ(arguments.count, c.count) << c.line;
    EXPECT_EQ(arguments.first, c.first) << c.line;
  }
}

}  // namespace
}  // namespace classify::platform
