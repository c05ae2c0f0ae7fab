// The program as built, inspected with the binary tools of its processor:
// how it divides, how much stack its functions take, and that it needs
// nothing at start-up that is not there.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "binary_tools.h"
#include "child_process.h"
#include "platform/platform.h"
#include "program_runner.h"

namespace classify::test {
namespace {

// How each processor divides: x86, whose divide instruction traps, with it;
// the others with one that gives a number, or 32-bit ARM, which may have
// none, with a helper of the compiler's.
const std::regex kDivide(
    platform::kDivisionTraps
        ? R"(\bidiv)"
        : R"(\bsdiv\b|<__divsi3>|<__aeabi_idiv>|\bdivw\b|\bdsgr\b|\bdsgfr\b|\bdiv\b)");

TEST(ProgramTest, DividesInTheProcessorAndChecksWhereItDoesNotTrap) {
  // On x86 a zero divisor must reach the divide instruction to fault, and
  // nothing else reports it. Elsewhere the division gives a number, so the
  // program checks the divisor itself and never depends on a trap.
  std::string function =
      Disassembly(kObjdump, kProgram,
                  "classify::(anonymous "
                  "namespace)::Quotient(classify::Process&, int, int)");
  ASSERT_FALSE(function.empty());
  bool checks = function.find("ReportFailure") != std::string::npos;
  EXPECT_TRUE(std::regex_search(function, kDivide)) << function;
  EXPECT_EQ(checks, !platform::kDivisionTraps) << function;
}

TEST(ProgramTest, NoFunctionOfOursNeedsMuchStack) {
  // The failure path must run wherever the normal path runs: under a small
  // stack limit too. No frame of ours may hold a buffer as large as a path.
  // Only the functions' names and the lines that may make a frame, sorted
  // out by grep: a test in an emulator is slow to read a whole disassembly.
  std::istringstream code(
      CommandOutput(kObjdump + " -d -C --no-show-raw-insn '" + kProgram +
                    "' | grep -E '^[0-9a-f]+ <|sub|stp|add|lay|aghi|stdu'"));
  std::string function;
  std::smatch match;
  int frames = 0;
  for (std::string line; std::getline(code, line);) {
    if (std::regex_search(line, match, std::regex(R"(^[0-9a-f]+ <(.*)>:$)"))) {
      function = match[1];
    } else if (function.find("classify::") != std::string::npos) {
      std::uint64_t size = FrameSize(line);
      if (size == 0) continue;
      ++frames;
      EXPECT_LT(size, 1024U) << function << ": " << line;
    }
  }
  EXPECT_FALSE(function.empty());
  // A pattern that never matched would pass whatever the frames were.
  EXPECT_GT(frames, 0);
}

TEST(ProgramTest, ReadsAFrameAsEachDisassemblerWritesIt) {
  // The test above reads one tool of one release; these are the lines every
  // supported one writes, so that a form none of them matches is seen here.
  struct Case {
    const char* line;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"  401000:\tsub    $0x418,%rsp", 1048},          // GNU, x86-64
      {"  401000:\tsub    $0x1c,%esp", 28},             // GNU, 32-bit x86
      {"  401000: \tsubq\t$1048, %rsp", 1048},          // LLVM 14
      {"  401000: \tsubq\t$0x418, %rsp", 1048},         // LLVM 19
      {"  401000: \tsubl\t$0x1c, %esp", 28},            // LLVM 19, 32-bit
      {"  400100:\tsub\tsp, sp, #0x1, lsl #12", 4096},  // 64-bit ARM
      {"  400100:\tstp\tx29, x30, [sp, #-48]!", 48},
      {"  10100:\tsub\tsp, #12", 12},  // 32-bit ARM, Thumb
      {"  10100:\tsub.w\tsp, sp, #1040", 1040},
      {"  10100:\taddi\tsp,sp,-48", 48},        // RISC-V
      {"  400100:\taddiu\tsp,sp,-40", 40},      // 32-bit MIPS
      {"  120000100:\tdaddiu\tsp,sp,-48", 48},  // 64-bit MIPS
      {"  1000100:\taghi\t%r15,-160", 160},     // IBM Z
      {"  1000100:\tlay\t%r15,-1200(%r15)", 1200},
      {"  10000100:\tstdu    r1,-64(r1)", 64},        // POWER
      {"  108e0:      \taddi.d\t$sp, $sp, -16", 16},  // LoongArch
      {"  401000:\tadd    $0x418,%rsp", 0},           // a frame undone
      {"  401000: \taddq\t$0x418, %rsp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameSize(c.line), c.size) << c.line;
}

#if CLASSIFY_WITHOUT_C_LIBRARY
TEST(ProgramTest, NeedsNothingAtStartUpThatIsNotThere) {
  // Without a C library nothing would load an interpreter, set up
  // thread-local storage or run constructors, and nothing may be left to
  // link: such a program would crash, or run with data silently zero.
  std::string segments = CommandOutput("readelf -lW '" + kProgram + "'");
  EXPECT_EQ(segments.find("INTERP"), std::string::npos) << segments;
  EXPECT_EQ(segments.find("TLS"), std::string::npos) << segments;
  std::string sections = CommandOutput("readelf -SW '" + kProgram + "'");
  for (const char* section :
       {".interp", ".init_array", ".fini_array", ".preinit_array", ".ctors",
        ".dtors", ".tdata", ".tbss"}) {
    EXPECT_EQ(sections.find(std::string(section) + " "), std::string::npos)
        << section;
  }
  EXPECT_EQ(CommandOutput(kNm + " -u '" + kProgram + "'"), "");
  // It is loaded at a random address, and no loader relocates a pointer held
  // in its data, or one that code reaches its data through: the only ones
  // there may be are relative, which it moves itself (on 32-bit ARM and IBM
  // Z, where the compiler leaves a text's address in data).
  std::string relocations = CommandOutput("readelf -rW '" + kProgram + "'");
  std::istringstream lines(relocations);
  int relocated = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" R_") == std::string::npos) continue;
    EXPECT_NE(line.find("_RELATIVE"), std::string::npos) << line;
    ++relocated;
  }
  if (relocated == 0) {
    EXPECT_NE(relocations.find("There are no relocations"), std::string::npos)
        << relocations;
  }
  // Nothing of a C library, which the compiler's helpers may ask for.
  std::string symbols = CommandOutput(kNm + " '" + kProgram + "'");
  EXPECT_EQ(symbols.find(" raise"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find(" abort"), std::string::npos) << symbols;
}
#endif

}  // namespace
}  // namespace classify::test
