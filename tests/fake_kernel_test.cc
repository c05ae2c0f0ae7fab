// The Linux backend over a fake kernel whose calls give what a test asks for,
// linked in place of the real ones: every errno the backend knows reaches it
// from read, write and open, on any processor and in any emulator, where no
// real kernel can be made to fail that way.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "errno_table.h"
#include "platform/linux/kernel.h"
#include "platform/platform.h"

namespace classify::platform {
namespace kernel {
namespace {

// What the next calls of each kind give, in turn; when none is left, they
// succeed.
std::deque<long> g_reads;
std::deque<long> g_writes;
std::deque<long> g_opens;

long Next(std::deque<long>& answers, long success) {
  if (answers.empty()) return success;
  long answer = answers.front();
  answers.pop_front();
  return answer;
}

// The one module there is, the program, and its path.
constexpr std::uintptr_t kBase = 0x10000;
constexpr std::uintptr_t kEnd = 0x20000;

}  // namespace

long Read(int /*descriptor*/, void* /*buffer*/, std::size_t /*size*/) {
  return Next(g_reads, 0);
}

long Write(int /*descriptor*/, const void* /*bytes*/, std::size_t count) {
  return Next(g_writes, static_cast<long>(count));
}

long Poll(int /*descriptor*/, short /*events*/) {
  return 1;
}

long DescriptorFlags(int /*descriptor*/) {
  return 0;
}

long FileMode(int /*descriptor*/) {
  return S_IFREG | 0644;
}

long Open(const char* /*path*/, int /*flags*/) {
  return Next(g_opens, 3);
}

long Close(int /*descriptor*/) {
  return 0;
}

long ReadLink(const char* /*path*/, char* buffer, std::size_t size) {
  constexpr char kPath[] = "/opt/classify/classify";
  std::size_t length = std::min(size, sizeof kPath - 1);
  std::memcpy(buffer, kPath, length);
  return static_cast<long>(length);
}

long IgnoreSignal(int /*signal_number*/) {
  return 0;
}

long RestoreDefaultAction(int /*signal_number*/) {
  return 0;
}

long CatchSignal(int /*signal_number*/, SignalHandler /*handler*/) {
  return 0;
}

long UnblockSignal(int /*signal_number*/) {
  return 0;
}

void ExitGroup(int /*exit_code*/) {
  std::abort();
}

bool FindModule(std::uintptr_t address, Module* module) {
  if (address < kBase || address >= kEnd) return false;
  *module = {kBase, ""};
  return true;
}

const char* StartedBy() {
  return nullptr;
}

}  // namespace kernel

namespace {

class FakeKernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::g_reads.clear();
    kernel::g_writes.clear();
    kernel::g_opens.clear();
  }
};

TEST_F(FakeKernelTest, EveryErrnoOfTheTableGivesItsCodeFromEveryCall) {
  for (const test::ErrnoRow& row : test::kErrnoTable) {
    const char* name = std::strerror(row.error);
    kernel::g_reads = {-row.error};
    std::uint8_t buffer[8];
    std::uint32_t count = 99;
    EXPECT_EQ(ReadHandle(0, buffer, sizeof buffer, &count), row.code) << name;
    EXPECT_EQ(count, 0U) << name;

    kernel::g_writes = {-row.error};
    EXPECT_EQ(WriteHandle(1, "abc", 3), row.code) << name;

    kernel::g_opens = {-row.error};
    Handle file = 5;
    EXPECT_EQ(OpenRegularFile("/opt/classify/classify.messages", &file),
              row.code)
        << name;
    EXPECT_EQ(file, kNoHandle) << name;
  }
}

TEST_F(FakeKernelTest, CallsThatWouldWaitOrWereInterruptedAreMadeAgain) {
  kernel::g_reads = {-EINTR, -EAGAIN, 3};
  std::uint8_t buffer[8];
  std::uint32_t count = 0;
  EXPECT_EQ(ReadHandle(0, buffer, sizeof buffer, &count), kNoError);
  EXPECT_EQ(count, 3U);
  EXPECT_TRUE(kernel::g_reads.empty());
  // A write that takes part of the bytes goes on with the rest.
  kernel::g_writes = {-EAGAIN, 1, -EINTR};
  EXPECT_EQ(WriteHandle(1, "abc", 3), kNoError);
  EXPECT_TRUE(kernel::g_writes.empty());
}

TEST_F(FakeKernelTest, AModuleLookupThatFailsGivesNoLength) {
  char path[64];
  std::uint32_t length = 99;
  EXPECT_EQ(ModuleFileName(kernel::kBase + 1, CodePage::kAnsi, path,
                           sizeof path, &length),
            kModuleNotFound);
  EXPECT_EQ(length, 0U);
  ASSERT_EQ(ModuleFileName(kernel::kBase, CodePage::kAnsi, path, sizeof path,
                           &length),
            kNoError);
  EXPECT_STREQ(path, "/opt/classify/classify");
  EXPECT_EQ(length, 22U);
}

}  // namespace
}  // namespace classify::platform
