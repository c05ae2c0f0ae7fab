#include <gtest/gtest.h>

#include <string>

#include "console/output.h"
#include "fake_platform.h"
#include "text/decimal.h"

namespace classify {
namespace {

using fake::kOutput;
using fake::state;
using platform::FileType;

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    console = {};
  }

  void Put(const std::string& bytes) { PutBytes(console, bytes); }

  Console console = {};
};

TEST_F(OutputTest, FormatsDecimalWithoutPaddingOrPlusSign) {
  struct Case {
    std::int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {10, "10"},
      {-536870912, "-536870912"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    DecimalText text = FormatDecimal(c.value);
    EXPECT_EQ(std::string(text.bytes, text.length), c.text) << c.value;
  }
}

TEST_F(OutputTest, FileGetsFullBlocksAndKeepsTheRestWaiting) {
  struct Case {
    std::size_t count;
    std::size_t drains;
    std::uint32_t left_waiting;
  };
  const Case cases[] = {{127, 0, 127}, {128, 1, 0}, {300, 2, 44}};
  for (const Case& c : cases) {
    SetUp();
    std::string bytes;
    for (std::size_t i = 0; i < c.count; ++i)
      bytes += static_cast<char>('a' + i % 26);
    Put(bytes);
    ASSERT_EQ(state.writes.size(), c.drains) << c.count;
    for (const fake::WriteCall& write : state.writes)
      EXPECT_EQ(write.bytes.size(), 128U);
    EXPECT_EQ(console.output.waiting, c.left_waiting);
    FlushOutput(console);
    EXPECT_EQ(fake::WrittenTo(kOutput), bytes);
    EXPECT_EQ(console.pending, 0);
  }
}

TEST_F(OutputTest, OneMoreByteDrainsAFullBufferAtOnce) {
  Put(std::string(127, 'x'));
  EXPECT_TRUE(state.writes.empty());
  Put("y");
  ASSERT_EQ(state.writes.size(), 1U);
  EXPECT_EQ(state.writes[0].bytes, std::string(127, 'x') + "y");
  EXPECT_EQ(console.output.waiting, 0U);
}

TEST_F(OutputTest, ConsoleGetsEachStatementAtItsEnd) {
  state.output_type = FileType::kCharacter;
  WriteInteger(console, -2);
  EXPECT_TRUE(state.writes.empty());
  FinishWrite(console);
  WriteText(console, "pryamokutna");
  WriteLineEnd(console);
  ASSERT_EQ(state.writes.size(), 2U);
  EXPECT_EQ(state.writes[0].bytes, "-2");
  EXPECT_EQ(state.writes[1].bytes, "pryamokutna\r\n");
}

TEST_F(OutputTest, FileAndPipeWaitForAFlush) {
  WriteInteger(console, 1);
  FinishWrite(console);
  WriteText(console, "Kvadratna");
  WriteLineEnd(console);
  EXPECT_TRUE(state.writes.empty());
  FlushOutput(console);
  ASSERT_EQ(state.writes.size(), 1U);
  EXPECT_EQ(state.writes[0].bytes, "1Kvadratna\r\n");
}

TEST_F(OutputTest, EndingAStatementNeverBindsTheChannel) {
  FinishWrite(console);
  FlushOutput(console);
  FlushOutput(console);
  EXPECT_TRUE(state.calls.empty());
  EXPECT_FALSE(console.output.bound);
  EXPECT_EQ(console.pending, 0);
}

TEST_F(OutputTest, BindingFailureLeaves105AndIsTriedAgain) {
  struct Case {
    const char* name;
    platform::Handle handle;
    FileType type;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"invalid handle",
       platform::kNoHandle,
       FileType::kOther,
       {"StandardHandle(out)"}},
      {"unknown type",
       kOutput,
       FileType::kUnknown,
       {"StandardHandle(out)", "FileTypeOf(out)", "Close(out)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    state.standard[1] = c.handle;
    state.output_type = c.type;
    WriteText(console, "lost");
    FinishWrite(console);  // ending the statement never binds
    EXPECT_EQ(state.calls, c.calls) << c.name;
    EXPECT_EQ(console.pending, kIoOutputNotAvailable) << c.name;
    EXPECT_FALSE(console.output.bound) << c.name;

    // The next write binds once standard output is there.
    console.pending = 0;
    state.standard[1] = kOutput;
    state.output_type = FileType::kOther;
    WriteText(console, "kept");
    FlushOutput(console);
    EXPECT_EQ(fake::WrittenTo(kOutput), "kept") << c.name;
    EXPECT_EQ(console.pending, 0) << c.name;
  }
}

TEST_F(OutputTest, FailedDrainStoresItsCodeAndDropsTheRest) {
  state.write_errors = {232};
  Put(std::string(130,
                  'a'));  // the first block fails, the last 2 bytes are dropped
  EXPECT_EQ(console.pending, 232);
  EXPECT_EQ(console.output.waiting, 0U);
  EXPECT_TRUE(console.output.bound);

  // Writing goes on into the emptied buffer; a second failure replaces the
  // first.
  state.write_errors = {112};
  Put("bc");
  FlushOutput(console);
  EXPECT_EQ(console.pending, 112);
  EXPECT_EQ(console.output.waiting, 0U);

  console.pending = 0;
  Put("de");
  FlushOutput(console);
  EXPECT_EQ(fake::WrittenTo(kOutput), "de");
  EXPECT_EQ(console.pending, 0);  // a success never clears a code, nor sets one
}

TEST_F(OutputTest, FailedConsoleWriteAtStatementEndIsStored) {
  state.output_type = FileType::kCharacter;
  state.write_errors = {6};
  WriteInteger(console, 5);
  FinishWrite(console);
  EXPECT_EQ(console.pending, 6);
  EXPECT_EQ(console.output.waiting, 0U);
}

TEST_F(OutputTest, AbsentTextPutsNothing) {
  WriteText(console, {});
  FlushOutput(console);
  EXPECT_TRUE(state.writes.empty());
  EXPECT_EQ(console.pending, 0);
}

}  // namespace
}  // namespace classify
