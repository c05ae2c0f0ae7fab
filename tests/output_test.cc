#include <gtest/gtest.h>

#include <cstdint>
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
  void SetUp() override { StartAfresh(); }

  // A fresh fake and streams, as each case of a table needs.
  void StartAfresh() {
    fake::Reset();
    streams = {};
  }

  void Put(const std::string& bytes) { PutBytes(streams, bytes); }

  StandardStreams streams = {};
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
    StartAfresh();
    std::string bytes;
    for (std::size_t i = 0; i < c.count; ++i)
      bytes += static_cast<char>('a' + i % 26);
    Put(bytes);
    ASSERT_EQ(state.writes.size(), c.drains) << c.count;
    for (const fake::WriteCall& write : state.writes)
      EXPECT_EQ(write.bytes.size(), 128U);
    EXPECT_EQ(streams.output.waiting, c.left_waiting);
    FlushOutput(streams);
    EXPECT_EQ(fake::WrittenTo(kOutput), bytes);
    EXPECT_EQ(streams.pending, 0);
  }
}

TEST_F(OutputTest, OneMoreByteDrainsAFullBufferAtOnce) {
  Put(std::string(127, 'x'));
  EXPECT_TRUE(state.writes.empty());
  Put("y");
  ASSERT_EQ(state.writes.size(), 1U);
  EXPECT_EQ(state.writes[0].bytes, std::string(127, 'x') + "y");
  EXPECT_EQ(streams.output.waiting, 0U);
}

TEST_F(OutputTest, ConsoleGetsEachStatementAtItsEnd) {
  state.output_type = FileType::kCharacterDevice;
  WriteInteger(streams, -2);
  EXPECT_TRUE(state.writes.empty());
  FinishWrite(streams);
  WriteText(streams, "pryamokutna");
  WriteLineEnd(streams);
  ASSERT_EQ(state.writes.size(), 2U);
  EXPECT_EQ(state.writes[0].bytes, "-2");
  EXPECT_EQ(state.writes[1].bytes, "pryamokutna\r\n");
}

TEST_F(OutputTest, FileAndPipeWaitForAFlush) {
  WriteInteger(streams, 1);
  FinishWrite(streams);
  WriteText(streams, "Kvadratna");
  WriteLineEnd(streams);
  EXPECT_TRUE(state.writes.empty());
  FlushOutput(streams);
  ASSERT_EQ(state.writes.size(), 1U);
  EXPECT_EQ(state.writes[0].bytes, "1Kvadratna\r\n");
}

TEST_F(OutputTest, EndingAStatementNeverBindsTheChannel) {
  FinishWrite(streams);
  FlushOutput(streams);
  FlushOutput(streams);
  EXPECT_TRUE(state.calls.empty());
  EXPECT_FALSE(streams.output.bound);
  EXPECT_EQ(streams.pending, 0);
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
      // INVALID_HANDLE_VALUE, all ones, as GetStdHandle gives it when a
      // parent handed none over.
      {"INVALID_HANDLE_VALUE",
       UINTPTR_MAX,
       FileType::kOther,
       {"StandardHandle(out)"}},
      {"unknown type",
       kOutput,
       FileType::kUnknown,
       {"StandardHandle(out)", "FileTypeOf(out)", "Close(out)"}},
  };
  for (const Case& c : cases) {
    StartAfresh();
    state.standard[1] = c.handle;
    state.output_type = c.type;
    WriteText(streams, "lost");
    FinishWrite(streams);  // ending the statement never binds
    EXPECT_EQ(state.calls, c.calls) << c.name;
    EXPECT_EQ(streams.pending, kIoOutputNotAvailable) << c.name;
    EXPECT_FALSE(streams.output.bound) << c.name;

    // The next write binds once standard output is there.
    streams.pending = 0;
    state.standard[1] = kOutput;
    state.output_type = FileType::kOther;
    WriteText(streams, "kept");
    FlushOutput(streams);
    EXPECT_EQ(fake::WrittenTo(kOutput), "kept") << c.name;
    EXPECT_EQ(streams.pending, 0) << c.name;
  }
}

TEST_F(OutputTest, FailedDrainStoresItsCodeAndDropsTheRest) {
  state.write_errors = {232};
  Put(std::string(130,
                  'a'));  // the first block fails, the last 2 bytes are dropped
  EXPECT_EQ(streams.pending, 232);
  EXPECT_EQ(streams.output.waiting, 0U);
  EXPECT_TRUE(streams.output.bound);

  // Writing goes on into the emptied buffer; a second failure replaces the
  // first.
  state.write_errors = {112};
  Put("bc");
  FlushOutput(streams);
  EXPECT_EQ(streams.pending, 112);
  EXPECT_EQ(streams.output.waiting, 0U);

  streams.pending = 0;
  Put("de");
  FlushOutput(streams);
  EXPECT_EQ(fake::WrittenTo(kOutput), "de");
  EXPECT_EQ(streams.pending, 0);  // a success never clears a code, nor sets one
}

TEST_F(OutputTest, FailedConsoleWriteAtStatementEndIsStored) {
  state.output_type = FileType::kCharacterDevice;
  state.write_errors = {6};
  WriteInteger(streams, 5);
  FinishWrite(streams);
  EXPECT_EQ(streams.pending, 6);
  EXPECT_EQ(streams.output.waiting, 0U);
}

TEST_F(OutputTest, AbsentTextPutsNothing) {
  WriteText(streams, {});
  FlushOutput(streams);
  EXPECT_TRUE(state.writes.empty());
  EXPECT_EQ(streams.pending, 0);
}

}  // namespace
}  // namespace classify
