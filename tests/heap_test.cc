// The program takes no memory from the heap, on a normal run or on a failure.
// Built where valgrind sees every allocation the program could make: over a
// shared C library without sanitizers, and without a C library at all, where
// there is no allocator to call.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace classify::test {
namespace {

TEST(HeapTest, NoRunAllocates) {
  struct Case {
    std::string input;
    int exit_code;
  };
  const Case cases[] = {
      {"3 5 2\r\n\r\n", 0},  // a normal end
      {"x 5 2\r\n\r\n", 1},  // a failure report
      {"3 5 0\r\n\r\n", 1},  // the division fault and its report
  };
  for (const Case& c : cases) {
    ChildOptions options;
    options.input = c.input;
    options.arguments = {"--error-exitcode=99", CLASSIFY_PROGRAM};
    ChildResult result = RunChild("/usr/bin/valgrind", options);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.input << result.err;
    EXPECT_NE(result.err.find("total heap usage: 0 allocs, 0 frees, 0 bytes"),
              std::string::npos)
        << c.input << result.err;
  }
}

}  // namespace
}  // namespace classify::test
