#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // Bytes put in one piece or in several: each block of 128 goes out as soon
  // as it is full, one more byte drains a full buffer at once, and the rest
  // waits for a flush.
  struct Case {
    std::vector<std::size_t> pieces;
    std::size_t drains;
    std::uint32_t left_waiting;
  };
  const Case cases[] = {
      {{127}, 0, 127}, {{128}, 1, 0}, {{300}, 2, 44}, {{127, 1}, 1, 0}};
  for (const Case& c : cases) {
    StartAfresh();
    std::string bytes;
    for (std::size_t piece : c.pieces) {
      std::string more;
      for (std::size_t i = 0; i < piece; ++i)
        more += static_cast<char>('a' + (bytes.size() + i) % 26);
      Put(more);
      bytes += more;
      EXPECT_EQ(state.writes.size(), bytes.size() / 128) << c.drains;
    }
    ASSERT_EQ(state.writes.size(), c.drains) << c.drains;
    for (std::size_t i = 0; i < state.writes.size(); ++i) {
      EXPECT_EQ(state.writes[i].bytes, bytes.substr(128 * i, 128));
    }
    EXPECT_EQ(streams.output.waiting, c.left_waiting);
    FlushOutput(streams);
    EXPECT_EQ(fake::WrittenTo(kOutput), bytes);
    EXPECT_EQ(streams.pending, 0);
  }
}

TEST_F(OutputTest, ConsoleGetsEachStatementAtItsEndAndFileOrPipeAtAFlush) {
  // Two statements: the number, then the word and the line end.
  struct Case {
    const char* name;
    FileType type;
    std::int32_t number;
    const char* word;
    std::vector<std::string> before_flush;
    std::vector<std::string> after_flush;
  };
  const Case cases[] = {
      {"console",
       FileType::kCharacterDevice,
       -2,
       "pryamokutna",
       {"-2", "pryamokutna\r\n"},
       {"-2", "pryamokutna\r\n"}},
      {"file or pipe",
       FileType::kOther,
       1,
       "Kvadratna",
       {},
       {"1Kvadratna\r\n"}},
  };
  auto writes = [&] {
    std::vector<std::string> bytes;
    bytes.reserve(state.writes.size());
    for (const fake::WriteCall& write : state.writes)
      bytes.push_back(write.bytes);
    return bytes;
  };
  for (const Case& c : cases) {
    StartAfresh();
    state.output_type = c.type;
    WriteInteger(streams, c.number);
    EXPECT_TRUE(state.writes.empty()) << c.name;
    FinishWrite(streams);
    WriteText(streams, c.word);
    WriteLineEnd(streams);
    EXPECT_EQ(writes(), c.before_flush) << c.name;
    FlushOutput(streams);
    EXPECT_EQ(writes(), c.after_flush) << c.name;
  }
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
