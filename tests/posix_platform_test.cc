// The POSIX backend against the real kernel: descriptors, file types, the
// synchronous reads and writes, error codes and the module lookup.
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "child_process.h"
#include "platform/platform.h"

namespace classify::platform {
namespace {

using test::TempDir;

// A handle here is the descriptor number itself, so standard input is Of(0) and a number that is
// not open can be passed as well.
Handle Of(int descriptor) {
  return static_cast<Handle>(descriptor);
}

// Owns both ends of a pipe, with -1 marking an end that is already closed. A test that closes an
// end early must set its member to -1, or the destructor closes that number again, which by then
// may belong to another descriptor.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  // A copy would hold the same two numbers and close them a second time.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

TEST(PosixPlatformTest, FileTypes) {
  TempDir dir;
  int file = open(dir.Write("f", "x").c_str(), O_RDONLY);
  int device = open("/dev/null", O_WRONLY);
  Pipe pipe;
  EXPECT_EQ(FileTypeOf(Of(file)), FileType::kOther);
  EXPECT_EQ(FileTypeOf(Of(pipe.write)), FileType::kOther);
  EXPECT_EQ(FileTypeOf(Of(device)), FileType::kCharacter);
  close(file);
  close(device);
  // Nothing is opened after the close, so the number still names no descriptor.
  EXPECT_EQ(FileTypeOf(Of(file)), FileType::kUnknown);  // no longer open
}

TEST(PosixPlatformTest, ClosedStandardDescriptorIsNotAvailable) {
  // The duplicate keeps the original input open while descriptor 0 is closed; dup2 then puts it
  // back for the tests that run later in this process.
  int saved = dup(STDIN_FILENO);
  close(STDIN_FILENO);
  EXPECT_EQ(StandardHandle(StandardStream::kInput), kInvalidHandle);
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(StandardHandle(StandardStream::kInput), Of(STDIN_FILENO));
  EXPECT_EQ(StandardHandle(StandardStream::kError), Of(STDERR_FILENO));
}

TEST(PosixPlatformTest, FailuresComeBackAsWindowsCodes) {
  // By default SIGPIPE would end the test program at the write to the pipe without a reader.
  // Ignored, it lets the write fail with EPIPE, expected here as 232.
  std::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  Pipe no_reader;
  close(no_reader.read);
  no_reader.read = -1;
  int full = open("/dev/full", O_WRONLY);
  int read_only = open(dir.Write("f", "x").c_str(), O_RDONLY);
  int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  struct Case {
    const char* name;
    bool write;
    int descriptor;
    std::uint32_t code;
  };
  // The kernel's errors behind the rows are EPIPE, ENOSPC, EBADF, EISDIR and EBADF again: a
  // descriptor opened for the wrong direction gives the same code 6 as one that is not open.
  const Case cases[] = {
      {"pipe without reader", true, no_reader.write, 232},
      {"full device", true, full, 112},
      {"written but opened for reading", true, read_only, 6},
      {"a directory read", false, folder, 1},
      {"not open", false, 999, 6},
  };
  for (const Case& c : cases) {
    std::uint8_t buffer[16];
    // Starts at a value no read of 16 bytes can give, so the 0 expected below must have been
    // stored by the failing call.
    std::uint32_t count = 99;
    bool succeeded = c.write ? WriteHandle(Of(c.descriptor), "abc", 3)
                             : ReadHandle(Of(c.descriptor), buffer, 16, &count);
    EXPECT_FALSE(succeeded) << c.name;
    EXPECT_EQ(LastError(), c.code) << c.name;
    if (!c.write) {
      EXPECT_EQ(count, 0U) << c.name;
    }
  }
  close(full);
  close(read_only);
  close(folder);
}

TEST(PosixPlatformTest, NonBlockingDescriptorsBehaveSynchronously) {
  Pipe pipe;
  // With this flag the kernel answers EAGAIN for an empty or full pipe, which the backend must
  // turn into waiting.
  fcntl(pipe.read, F_SETFL, O_NONBLOCK);
  fcntl(pipe.write, F_SETFL, O_NONBLOCK);
  // A write far larger than the pipe holds goes out in full while a reader
  // drains it; a read waits for the bytes instead of failing.
  const std::string bytes(1 << 20, 'q');
  // Only the reader thread touches this until the join, so it needs no lock.
  std::string received;
  std::thread reader([&] {
    std::uint8_t buffer[4096];
    std::uint32_t count = 0;
    while (ReadHandle(Of(pipe.read), buffer, sizeof buffer, &count) &&
           count > 0) {
      received.append(reinterpret_cast<char*>(buffer), count);
    }
  });
  EXPECT_TRUE(WriteHandle(Of(pipe.write), bytes.data(),
                          static_cast<std::uint32_t>(bytes.size())));
  // The reader stops at a count of 0, the end of file, which comes only when the write end is
  // closed. Joining first would wait forever.
  close(pipe.write);
  pipe.write = -1;
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
}

TEST(PosixPlatformTest, OpensOnlyRegularFilesAndNeverWaits) {
  TempDir dir;
  std::string regular = dir.Write("regular", "contents");
  std::string fifo = dir.path() + "/fifo";
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so a
  // backend that waited would hang this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Handle file = OpenRegularFile(regular.c_str());
  ASSERT_NE(file, kInvalidHandle);
  std::uint8_t buffer[32];
  std::uint32_t count = 0;
  EXPECT_TRUE(ReadHandle(file, buffer, sizeof buffer, &count));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "contents");
  CloseHandle(file);
  for (const std::string& other :
       {dir.path(), fifo, std::string("/dev/null"), dir.path() + "/none"}) {
    EXPECT_EQ(OpenRegularFile(other.c_str()), kInvalidHandle) << other;
  }
}

int FunctionInThisProgram() {
  return 7;
}

TEST(PosixPlatformTest, FindsTheModuleThatHoldsAnAddress) {
  auto here = reinterpret_cast<std::uintptr_t>(&FunctionInThisProgram);
  std::uintptr_t base = 0;
  ASSERT_TRUE(ModuleBaseOf(here, &base));
  EXPECT_LE(base, here);
  char path[261];
  ASSERT_GT(ModuleFileName(base, path, sizeof path), 0U);
  // Base 0 asks for the program's own path, to compare with the one found through the address.
  char own[261];
  ASSERT_GT(ModuleFileName(0, own, sizeof own), 0U);
  EXPECT_STREQ(path, own);  // the program itself
  // The test binary's file name must contain this text, so renaming the binary means changing it
  // here too.
  EXPECT_NE(std::string(path).find("posix_platform_tests"), std::string::npos);

  // A shared library is a module of its own, named by its path.
  auto in_libc = reinterpret_cast<std::uintptr_t>(&gnu_get_libc_version);
  std::uintptr_t libc_base = 0;
  ASSERT_TRUE(ModuleBaseOf(in_libc, &libc_base));
  EXPECT_NE(libc_base, base);
  ASSERT_GT(ModuleFileName(libc_base, path, sizeof path), 0U);
  EXPECT_NE(std::string(path).find("libc"), std::string::npos) << path;

  EXPECT_FALSE(ModuleBaseOf(16, &base));  // nothing is loaded there

  // A path longer than the buffer is cut and terminated.
  char small[8];
  // The result counts the bytes before the terminator: 8 bytes of buffer leave room for 7.
  EXPECT_EQ(ModuleFileName(0, small, sizeof small), 7U);
  EXPECT_EQ(small[7], '\0');
}

}  // namespace
}  // namespace classify::platform
