/*
 * Checks how text becomes 32-bit integers, first by calling ParseInteger directly, then by reading
 * through StandardStreams. The stream tests queue results in the global fake::state, and
 * ReadInteger, SkipLine and GetByte draw on them through the buffer in streams. Both outlive a
 * single table row, so each row starts both afresh, feeds its input, reads, and only then checks
 * values, pending code and leftover bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/input.h"
#include "fake_platform.h"

namespace classify {
namespace {

using fake::state;
using namespace std::string_literals;

TEST(ParseIntegerTest, AcceptsDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // A leading zero does not mean octal, so "012" is 12. Hexadecimal text fills the 32-bit pattern,
  // so $FFFFFFFF is -1, and a minus sign then negates that to 1. The smallest value is written as
  // -2147483647 - 1 because 2147483648 does not fit a 32-bit int before the minus applies.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"007", 7},
      {"012", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"214748364", 214748364},
      {"0x10", 16},
      {"0X10", 16},
      {"X1f", 31},
      {"x1F", 31},
      {"$aBc", 0xABC},
      {"-$10", -16},
      {"+$10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-$FFFFFFFF", 1},
      {"$0FFFFFFF", 0x0FFFFFFF},
      {"$000000000000000000000000000001", 1},
  };
  for (const Case& c : cases) {
    ParsedInteger parsed = ParseInteger(c.text);
    EXPECT_TRUE(parsed.valid) << c.text;
    EXPECT_EQ(parsed.value, c.value) << c.text;
  }
}

TEST(ParseIntegerTest, RefusesMalformedAndOutOfRangeText) {
  // Decimal text must fit the signed range, so 2147483648 is refused although $80000000 is
  // accepted. 99999999999 would wrap to 1215752191, a positive number, so a test for a changed
  // sign alone would miss it.
  const char* const cases[] = {
      "",
      "-",
      "+",
      "$",
      "x",
      "0x",
      "-$",
      "12abc",
      "1.5",
      "1,000",
      "--5",
      "+-5",
      "- 5",
      "5 ",
      "2147483648",
      "-2147483649",
      "99999999999",
      "4294967296",
      "$100000000",
      "$1G",
      "0xx1",
      "$-1",
      "12\xC8",
      "\xC8",
      "1\x1A",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(ParseInteger(text).valid) << text;
  }
  EXPECT_FALSE(ParseInteger(nullptr).valid);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAfresh(); }

  // A fresh fake and streams, as each case of a table needs.
  void StartAfresh() {
    fake::Reset();
    streams = {};
  }

  // Replaces the whole queue. Each entry holds the bytes of a read and, optionally, its error
  // code.
  static void Feed(std::initializer_list<fake::ReadResult> reads) {
    state.reads.assign(reads.begin(), reads.end());
  }

  // Makes exactly count calls and keeps the 0 of a failed or exhausted read, so positions in the
  // result match the calls.
  std::vector<std::int32_t> ReadIntegers(int count) {
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(ReadInteger(streams));
    return values;
  }

  // What is left of the input, byte by byte, up to its end.
  std::string Rest() {
    // This uses up the input and may itself ask for more reads, so tests call it after their other
    // reads.
    std::string rest;
    for (InputByte next = GetByte(streams); !next.at_end;
         next = GetByte(streams)) {
      rest += static_cast<char>(next.byte);
    }
    return rest;
  }

  static int ReadCalls() {
    int reads = 0;
    for (const std::string& call : state.calls) reads += call == "Read(in)";
    return reads;
  }

  StandardStreams streams = {};
};

TEST_F(InputTest, ReadsIntegersByTheTokenGrammar) {
  struct Case {
    std::string input;
    std::vector<std::int32_t> values;
    ErrorCode pending;
    std::string rest;  // after the reads
  };
  const std::string zeros(32, '0');
  // Bytes up to 32 separate tokens, and the separator after a token stays unread, which is why
  // "\r\n" is left over. A token stops at 32 bytes: 32 zeros followed by "1 2" read as 0, 1, 2.
  // Byte 0x1A ends the input even with more bytes behind it. A bad token is consumed whole, so the
  // next read starts after it.
  const Case cases[] = {
      {"12 34 56\r\n", {12, 34, 56}, 0, "\r\n"},
      {"", {0, 0, 0}, 0, ""},
      {" \t\r\n \x01", {0, 0, 0}, 0, ""},
      {"5 6", {5, 6, 0}, 0, ""},
      {"1\n2\r\n3\r\nnext", {1, 2, 3}, 0, "\r\nnext"},
      {"$10 0x10 -X10", {16, 16, -16}, 0, ""},
      {"1\t2\0003"s, {1, 2, 3}, 0, ""},
      {"2147483648 1 2", {0, 1, 2}, kIoInvalidNumber, ""},
      {"-2147483649", {0}, kIoInvalidNumber, ""},
      {"99999999999", {0}, kIoInvalidNumber, ""},
      {"12\xC8 7", {0, 7}, kIoInvalidNumber, ""},
      {"abc 4 5", {0, 4, 5}, kIoInvalidNumber, ""},
      {zeros + "1 2", {0, 1, 2}, 0, ""},
      {std::string(31, '0') + "7 8", {7, 8}, 0, ""},  // exactly 32 bytes
      {"!5 6", {0, 6}, kIoInvalidNumber, ""},         // 33 is no blank
      {zeros + zeros + "5", {0, 0, 5}, 0, ""},
      {"7\x1A"
       "8 9",
       {7, 0, 0},
       0,
       ""},
      {"7 \x1A", {7, 0}, 0, ""},
      {"1\r2", {1, 2}, 0, ""},
  };
  for (const Case& c : cases) {
    StartAfresh();
    Feed({{c.input}});
    EXPECT_EQ(ReadIntegers(static_cast<int>(c.values.size())), c.values)
        << c.input;
    // Checked before Rest, whose further reads could change the code.
    EXPECT_EQ(streams.pending, c.pending) << c.input;
    EXPECT_EQ(Rest(), c.rest) << c.input;
  }
}

TEST_F(InputTest, LaterFailureReplacesTheEarlierCode) {
  Feed({{"x 4 5 7"}});
  EXPECT_EQ(ReadIntegers(3), (std::vector<std::int32_t>{0, 4, 5}));
  EXPECT_EQ(streams.pending, kIoInvalidNumber);
  // Cleared by hand, so a code found after the next read could only come from that read.
  streams.pending = 0;
  EXPECT_EQ(ReadInteger(streams), 7);
  EXPECT_EQ(streams.pending, 0);  // a good read never stores or clears a code
}

TEST_F(InputTest, SkipLineConsumesThroughTheLineFeedOnly) {
  struct Case {
    std::string input;
    std::string rest;
  };
  // A lone carriage return does not end the line, and 0x1A ends the input before the line feed
  // behind it is reached.
  const Case cases[] = {
      {"ab\rcd\nef", "ef"}, {"\r\n\r\n", "\r\n"}, {"no line end", ""}, {"", ""},
      {"a\x1A\nb", ""},
  };
  for (const Case& c : cases) {
    StartAfresh();
    Feed({{c.input}});
    SkipLine(streams);
    EXPECT_EQ(Rest(), c.rest) << c.input;
    EXPECT_EQ(streams.pending, 0);
  }
}

TEST_F(InputTest, RefillsOnlyWhenTheBufferIsUsedUpAndAsksFor128) {
  // The 301 bytes arrive as 128, 128 and 45, which makes three reads before the one that finds the
  // end.
  Feed({{std::string(300, ' ') + "9"}});
  EXPECT_EQ(ReadInteger(streams), 9);
  EXPECT_EQ(ReadCalls(), 4);  // the last one found the end after the 9
  EXPECT_EQ(ReadInteger(streams), 0);
  EXPECT_EQ(ReadCalls(), 4);
  for (std::uint32_t size : state.read_sizes) EXPECT_EQ(size, 128U);
}

TEST_F(InputTest, EndOfInputIsKeptWithoutFurtherReads) {
  Feed({{"4"}});
  EXPECT_EQ(ReadIntegers(3), (std::vector<std::int32_t>{4, 0, 0}));
  SkipLine(streams);
  SkipLine(streams);
  // One read for the "4" and one that finds the end; the later calls add none.
  EXPECT_EQ(ReadCalls(), 2);
}

TEST_F(InputTest, TokenSplitAcrossRefillsIsWhole) {
  // The end of a read is no separator: "1" and "23" join to 123.
  Feed({{"1"}, {"23 4"}});
  EXPECT_EQ(ReadIntegers(2), (std::vector<std::int32_t>{123, 4}));
}

TEST_F(InputTest, FailedReadIsStoredAndReadsAsTheEndForThatCall) {
  Feed({{"", 6}, {"8 9"}});
  EXPECT_EQ(ReadInteger(streams), 0);
  EXPECT_EQ(streams.pending, 6);
  // The buffer stayed empty, so the next read asks the handle again.
  EXPECT_EQ(ReadIntegers(2), (std::vector<std::int32_t>{8, 9}));
}

TEST_F(InputTest, BrokenPipeIsTheEndOfInputWithNoCode) {
  // Code 109 counts as a normal end, unlike the 6 in the test above, which is stored and does not
  // last.
  Feed({{"1 2", 0}, {"", 109}, {"3"}});
  EXPECT_EQ(ReadIntegers(3), (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(streams.pending, 0);
  EXPECT_EQ(ReadInteger(streams), 0);  // the end is kept: "3" is never read
}

TEST_F(InputTest, MissingStandardInputLeaves104AndIsTriedAgain) {
  // No handle is INVALID_HANDLE_VALUE, all ones, as GetStdHandle gives it
  // when a parent handed none over: the input is not available (104), and
  // nothing is read from it.
  static_assert(platform::kNoHandle == UINTPTR_MAX);
  state.standard[0] = platform::kNoHandle;
  Feed({{"5"}});
  EXPECT_EQ(ReadInteger(streams), 0);
  SkipLine(streams);
  EXPECT_EQ(streams.pending, kIoInputNotAvailable);
  EXPECT_EQ(ReadCalls(), 0);

  // With the handle back, the same streams object reads the queued "5", so a missing handle is not
  // remembered as the end.
  state.standard[0] = fake::kInput;
  streams.pending = 0;
  EXPECT_EQ(ReadInteger(streams), 5);
  EXPECT_EQ(streams.pending, 0);
}

}  // namespace
}  // namespace classify
