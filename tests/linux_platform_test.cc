// The Linux backend against the real kernel: descriptors, file types, the
// synchronous reads and writes, error codes and the module lookup. The same
// tests run with the kernel called through the C library and, where the
// program is built that way, directly.
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pty.h>
#include <sys/auxv.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "errno_table.h"
#include "platform/linux/kernel.h"
#include "platform/linux/syscall/relocation.h"
#include "platform/platform.h"
#if CLASSIFY_PROGRAM_IS_THE_ONLY_MODULE
#include "platform/linux/syscall/start_stack.h"
#endif

namespace classify::platform {
namespace {

using test::Pipe;
using test::ReadFile;
using test::TempDir;

constexpr CodePage kAnsi = CodePage::kAnsi;

Handle Of(int descriptor) {
  return static_cast<Handle>(descriptor);
}

TEST(LinuxPlatformTest, FileTypes) {
  TempDir dir;
  int file = open(dir.Write("f", "x").c_str(), O_RDONLY);
  int device = open("/dev/null", O_WRONLY);
  Pipe pipe;
  EXPECT_EQ(FileTypeOf(Of(file)), FileType::kOther);
  EXPECT_EQ(FileTypeOf(Of(pipe.write())), FileType::kOther);
  EXPECT_EQ(FileTypeOf(Of(device)), FileType::kCharacterDevice);
  close(file);
  close(device);
  EXPECT_EQ(FileTypeOf(Of(file)), FileType::kUnknown);  // no longer open
}

TEST(LinuxPlatformTest, ClosedStandardDescriptorIsNotAvailable) {
  // Its first use tells: standard input closed is not there, and open for
  // writing alone is there but fails to read; standard output closed has no
  // type.
  int saved_input = dup(STDIN_FILENO);
  int saved_output = dup(STDOUT_FILENO);
  Handle input = StandardHandle(StandardStream::kInput);
  EXPECT_EQ(input, Of(STDIN_FILENO));
  EXPECT_EQ(StandardHandle(StandardStream::kOutput), Of(STDOUT_FILENO));
  EXPECT_EQ(StandardHandle(StandardStream::kError), Of(STDERR_FILENO));
  std::uint8_t buffer[8];
  std::uint32_t count = 99;
  close(STDIN_FILENO);
  EXPECT_EQ(ReadHandle(input, buffer, sizeof buffer, &count),
            kIoInputNotAvailable);
  EXPECT_EQ(count, 0U);
  ASSERT_EQ(open("/dev/null", O_WRONLY), STDIN_FILENO);
  EXPECT_EQ(ReadHandle(input, buffer, sizeof buffer, &count), kInvalidHandle);
  close(STDOUT_FILENO);
  EXPECT_EQ(FileTypeOf(StandardHandle(StandardStream::kOutput)),
            FileType::kUnknown);
  dup2(saved_input, STDIN_FILENO);
  dup2(saved_output, STDOUT_FILENO);
  close(saved_input);
  close(saved_output);
}

TEST(LinuxPlatformTest, FailuresComeBackAsWindowsCodes) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  TempDir dir;
  Pipe no_reader;
  no_reader.CloseRead();
  int full = open("/dev/full", O_WRONLY);
  int read_only = open(dir.Write("f", "x").c_str(), O_RDONLY);
  int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  int sealed = memfd_create("sealed", MFD_ALLOW_SEALING);
  ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE), 0);
  int counter = eventfd(0, 0);  // takes writes of 8 bytes only
  int limited =
      open((dir.path() + "/limited").c_str(), O_WRONLY | O_CREAT, 0600);
  // A terminal whose other side has gone: the hung-up terminal of a closed
  // window.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(slave);
  struct Case {
    const char* name;
    bool write;
    int descriptor;
    ErrorCode code;
    bool beyond_file_size_limit = false;
  };
  const Case cases[] = {
      {"pipe without reader", true, no_reader.write(), 232},
      {"full device", true, full, 112},
      {"written but opened for reading", true, read_only, 6},
      {"a directory read", false, folder, 1},
      {"not open", false, 999, 6},
      {"a write-sealed file", true, sealed, 5},
      {"a counter written 3 bytes", true, counter, 87},
      {"a hung-up terminal", false, master, 1117},
      {"beyond the file size limit", true, limited, 112, true},
  };
  for (const Case& c : cases) {
    rlimit saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (c.beyond_file_size_limit) {
      rlimit one_byte = {1, saved.rlim_max};
      setrlimit(RLIMIT_FSIZE, &one_byte);
    }
    std::uint8_t buffer[16];
    std::uint32_t count = 99;
    ErrorCode code = c.write ? WriteHandle(Of(c.descriptor), "abc", 3)
                             : ReadHandle(Of(c.descriptor), buffer, 16, &count);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(code, c.code) << c.name;
    if (!c.write) {
      EXPECT_EQ(count, 0U) << c.name;
    }
  }
  for (int descriptor :
       {full, read_only, folder, sealed, counter, limited, master}) {
    close(descriptor);
  }
}

// The code a call of the backend gives when the system call `number` fails
// with `error`. The call runs in a child process whose kernel makes that
// system call fail at once (a seccomp filter), so that any errno can be
// given to any call; the code comes back through memory the two share.
ErrorCode CodeWhenSystemCallFails(long number, int error,
                                  const std::function<ErrorCode()>& call) {
  void* memory = mmap(nullptr, sizeof(ErrorCode), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(memory, MAP_FAILED);
  auto* shared = static_cast<ErrorCode*>(memory);
  *shared = kNoError;
  pid_t child = fork();
  if (child == 0) {
    sock_filter filter[] = {
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, static_cast<std::uint32_t>(number)},
        {BPF_RET | BPF_K, 0, 0,
         SECCOMP_RET_ERRNO |
             (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)},
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
    };
    sock_fprog program = {std::size(filter), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
      _exit(2);
    }
    *shared = call();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ErrorCode code = *shared;
  munmap(memory, sizeof(ErrorCode));
  return code;
}

TEST(LinuxPlatformTest, EveryErrnoOfTheTableGivesItsCodeFromEveryCall) {
  if (CLASSIFY_EMULATED) {
    GTEST_SKIP() << "QEMU's user mode takes no seccomp filter for its "
                    "program; the same test runs on x86-64";
  }
  TempDir dir;
  const std::string regular = dir.Write("regular", "contents");
  Pipe pipe;
  struct Call {
    const char* name;
    long number;
    std::function<ErrorCode()> run;
  };
  const Call calls[] = {
      {"read", SYS_read,
       [&] {
         std::uint8_t buffer[8];
         std::uint32_t count = 0;
         return ReadHandle(Of(pipe.read()), buffer, sizeof buffer, &count);
       }},
      {"write", SYS_write,
       [&] { return WriteHandle(Of(pipe.write()), "abc", 3); }},
      {"open", SYS_openat,
       [&] {
         Handle file = kNoHandle;
         return OpenRegularFile(regular.c_str(), &file);
       }},
  };
  for (const Call& call : calls) {
    for (const test::ErrnoRow& row : test::kErrnoTable) {
      EXPECT_EQ(CodeWhenSystemCallFails(call.number, row.error, call.run),
                row.code)
          << call.name << " failing with " << std::strerror(row.error);
    }
  }
}

// Whether a process is asleep in a call that waits: the state letter after
// the command's closing parenthesis in its /proc stat line.
bool IsAsleep(pid_t process) {
  std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() &&
         stat[name_end + 2] == 'S';
}

// Interrupts this process with a signal whose handler returns, as an
// unrelated signal of the program's would: calls fail with EINTR. Another
// process sends them, not a thread: QEMU's 32-bit x86 user mode runs no
// second thread. Each signal is sent while this process waits, and the next
// only once the handler has run, so that none is lost in a pending one
// however loaded the machine is.
class Interrupter {
 public:
  Interrupter() {
    struct sigaction action = {};
    action.sa_handler = [](int) {  // no SA_RESTART
      ++interruptions;
      char handled = 1;
      ssize_t ignored = ::write(acknowledgements, &handled, 1);
      static_cast<void>(ignored);
    };
    acknowledgements = handled_.write();
    sigaction(SIGUSR1, &action, &saved_);
  }
  ~Interrupter() {
    if (child_ > 0) waitpid(child_, nullptr, 0);
    sigaction(SIGUSR1, &saved_, nullptr);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  // Interrupts this process three times, then writes bytes to descriptor.
  void InterruptThenWrite(int descriptor, const std::string& bytes) {
    interruptions = 0;
    pid_t waiting = getpid();
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ != 0) return;
    for (int i = 0; i < 3; ++i) {
      // Ten seconds at most for the reader to go to sleep in its call.
      for (int polls = 0; polls < 10000 && !IsAsleep(waiting); ++polls) {
        usleep(1000);
      }
      kill(waiting, SIGUSR1);
      char handled = 0;
      if (::read(handled_.read(), &handled, 1) != 1) _exit(1);
    }
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    _exit(std::cmp_equal(written, bytes.size()) ? 0 : 1);
  }

  static inline std::atomic<int> interruptions = 0;
  static inline int acknowledgements = -1;

 private:
  Pipe handled_;
  struct sigaction saved_ = {};
  pid_t child_ = -1;
};

TEST(LinuxPlatformTest, InterruptedReadsAreMadeAgain) {
  for (bool non_blocking : {false, true}) {
    Pipe pipe;
    if (non_blocking) fcntl(pipe.read(), F_SETFL, O_NONBLOCK);
    Interrupter interrupter;
    interrupter.InterruptThenWrite(pipe.write(), "late");
    std::uint8_t buffer[16];
    std::uint32_t count = 0;
    EXPECT_EQ(ReadHandle(Of(pipe.read()), buffer, sizeof buffer, &count),
              kNoError)
        << non_blocking;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "late");
    EXPECT_EQ(Interrupter::interruptions, 3) << non_blocking;
  }
}

TEST(LinuxPlatformTest, NonBlockingDescriptorsBehaveSynchronously) {
  Pipe pipe;
  fcntl(pipe.read(), F_SETFL, O_NONBLOCK);
  fcntl(pipe.write(), F_SETFL, O_NONBLOCK);
  // A write far larger than the pipe holds goes out in full, in pieces, while
  // a reader drains it; a read waits for the bytes instead of failing. Every
  // piece must go on from where the last one ended.
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7 + i / 251);
  }
  // The reader is another process (see Interrupter), which tells by its exit
  // code whether it received every byte in order.
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    pipe.CloseWrite();
    std::string received;
    std::uint8_t buffer[4096];
    std::uint32_t count = 0;
    while (ReadHandle(Of(pipe.read()), buffer, sizeof buffer, &count) ==
               kNoError &&
           count > 0) {
      received.append(reinterpret_cast<char*>(buffer), count);
    }
    _exit(received == bytes ? 0 : 1);
  }
  pipe.CloseRead();
  EXPECT_EQ(WriteHandle(Of(pipe.write()), bytes.data(),
                        static_cast<std::uint32_t>(bytes.size())),
            kNoError);
  pipe.CloseWrite();
  int status = -1;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(LinuxPlatformTest, OpensOnlyRegularFilesAndNeverWaits) {
  TempDir dir;
  std::string regular = dir.Write("regular", "contents");
  std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Handle file = kNoHandle;
  ASSERT_EQ(OpenRegularFile(regular.c_str(), &file), kNoError);
  std::uint8_t buffer[32];
  std::uint32_t count = 0;
  EXPECT_EQ(ReadHandle(file, buffer, sizeof buffer, &count), kNoError);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "contents");
  CloseHandle(file);
  Handle missing = kNoHandle;
  EXPECT_EQ(OpenRegularFile((dir.path() + "/none").c_str(), &missing),
            kFileNotFound);
  for (const std::string& other :
       {dir.path(), fifo, std::string("/dev/null"), dir.path() + "/none"}) {
    Handle other_file = kNoHandle;
    EXPECT_NE(OpenRegularFile(other.c_str(), &other_file), kNoError) << other;
    EXPECT_EQ(other_file, kNoHandle) << other;
  }
}

int FunctionInThisProgram() {
  return 7;
}

// The address one past the end of this program's last segment, as its
// program headers give it: the first object listed is the program.
std::uintptr_t EndOfThisProgram() {
  std::uintptr_t end = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* highest = static_cast<std::uintptr_t*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const auto& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          *highest = std::max<std::uintptr_t>(
              *highest, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
        }
        return 1;
      },
      &end);
  return end;
}

TEST(LinuxPlatformTest, FindsTheModuleThatHoldsAnAddress) {
  auto here = reinterpret_cast<std::uintptr_t>(&FunctionInThisProgram);
  std::uintptr_t base = 0;
  ASSERT_TRUE(ModuleBaseOf(here, &base));
  EXPECT_LE(base, here);
  // The last byte of its last segment is the program's; the byte after it
  // is not.
  std::uintptr_t end = EndOfThisProgram();
  std::uintptr_t at_edge = 0;
  ASSERT_TRUE(ModuleBaseOf(end - 1, &at_edge));
  EXPECT_EQ(at_edge, base);
  std::uintptr_t past_edge = 0;
  EXPECT_FALSE(ModuleBaseOf(end, &past_edge) && past_edge == base);
  char path[4096];
  std::uint32_t length = 0;
  ASSERT_EQ(ModuleFileName(base, kAnsi, path, sizeof path, &length), kNoError);
  char own[4096];
  ASSERT_EQ(ModuleFileName(0, kAnsi, own, sizeof own, &length), kNoError);
  EXPECT_STREQ(path, own);  // the program itself
  EXPECT_EQ(std::string(path), std::filesystem::read_symlink("/proc/self/exe"));

  auto in_libc = reinterpret_cast<std::uintptr_t>(&gnu_get_libc_version);
  std::uintptr_t libc_base = 0;
#if CLASSIFY_LINKED_STATICALLY
  // The C library linked into the program is part of it.
  ASSERT_TRUE(ModuleBaseOf(in_libc, &libc_base));
  EXPECT_EQ(libc_base, base);
#elif CLASSIFY_PROGRAM_IS_THE_ONLY_MODULE
  // Without a C library the program knows no module but itself.
  EXPECT_FALSE(ModuleBaseOf(in_libc, &libc_base));
#else
  // A shared library is a module of its own, named by its path.
  ASSERT_TRUE(ModuleBaseOf(in_libc, &libc_base));
  EXPECT_NE(libc_base, base);
  ASSERT_EQ(ModuleFileName(libc_base, kAnsi, path, sizeof path, &length),
            kNoError);
  EXPECT_NE(std::string(path).find("libc"), std::string::npos) << path;
#endif
#if CLASSIFY_PROGRAM_IS_THE_ONLY_MODULE
  length = 99;
  EXPECT_EQ(ModuleFileName(base + 1, kAnsi, path, sizeof path, &length),
            kModuleNotFound);
  EXPECT_EQ(length, 0U);
#endif

  EXPECT_FALSE(ModuleBaseOf(16, &base));  // nothing is loaded there

  // A buffer exactly as long as the path holds it whole; one byte less cuts
  // it, and says so.
  std::uint32_t whole = 0;
  ASSERT_EQ(ModuleFileName(0, kAnsi, own, sizeof own, &whole), kNoError);
  std::vector<char> exact(whole + 1, 'x');
  EXPECT_EQ(ModuleFileName(0, kAnsi, exact.data(), whole + 1, &length),
            kNoError);
  EXPECT_EQ(length, whole);
  EXPECT_STREQ(exact.data(), own);
  EXPECT_EQ(ModuleFileName(0, kAnsi, exact.data(), whole, &length),
            kInsufficientBuffer);
  EXPECT_EQ(length, whole - 1);
  EXPECT_EQ(exact[whole - 1], '\0');

  // A path longer than the buffer is cut, terminated and told apart.
  char small[8];
  EXPECT_EQ(ModuleFileName(0, kAnsi, small, sizeof small, &length),
            kInsufficientBuffer);
  EXPECT_EQ(length, 7U);
  EXPECT_EQ(small[7], '\0');
}

#if CLASSIFY_PROGRAM_IS_THE_ONLY_MODULE
TEST(LinuxPlatformTest, FindsThePathItWasStartedByOnItsStartStack) {
  // The start stack as the kernel lays it out: the argument count, the
  // arguments and the environment, each list ended by a null, then the
  // auxiliary vector's pairs. Odd and even lengths of both lists, so that a
  // walk that steps wrongly over one shows; the entries are not followed.
  const char path[] = "/opt/classify/bin/classify";
  auto started_by = reinterpret_cast<std::uintptr_t>(path);
  for (std::uintptr_t arguments = 0; arguments < 3; ++arguments) {
    for (std::uintptr_t variables = 0; variables < 3; ++variables) {
      std::vector<std::uintptr_t> stack = {arguments};
      stack.insert(stack.end(), arguments, 1);
      stack.push_back(0);
      stack.insert(stack.end(), variables, 1);
      stack.push_back(0);
      for (bool with_path : {false, true}) {
        std::vector<std::uintptr_t> whole = stack;
        whole.insert(whole.end(), {AT_PAGESZ, 4096U, AT_EXECFN, started_by});
        if (!with_path) whole.resize(whole.size() - 2);
        whole.insert(whole.end(), {AT_NULL, 0U});
        g_start_stack = whole.data();
        EXPECT_EQ(kernel::StartedBy(), with_path ? path : nullptr)
            << arguments << " arguments, " << variables << " variables";
      }
    }
  }
  // A process that did not start at the program's entry knows no stack.
  g_start_stack = nullptr;
  EXPECT_EQ(kernel::StartedBy(), nullptr);
}
#endif

TEST(LinuxPlatformTest, MovesTheAddressesOfRelativeRelocationsByTheBase) {
  // A small image as the linker lays it out at 0: two relocations from word
  // 4, in either form, naming words 12 and 13 of its data. The dynamic
  // section lists them or, as in a program with none, does not.
  constexpr std::uintptr_t kWord = sizeof(std::uintptr_t);
  constexpr std::uintptr_t kRelative = 23;
  const std::uintptr_t symbol = std::uintptr_t{5} << (kWord == 4 ? 8 : 32);
  struct Case {
    const char* what;
    std::uintptr_t info;
    bool moved;
  };
  const Case cases[] = {
      {"relative", kRelative, true},
      {"relative, with a symbol's index", symbol | kRelative, true},
      {"of another type", 2, false},
  };
  for (const Case& c : cases) {
    for (bool with_addend : {false, true}) {
      for (bool listed : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (with_addend ? ", addend" : "") +
                     (listed ? "" : ", not listed"));
        // Each: the word it names, its info, the address linked in.
        const std::uintptr_t relocations[][3] = {{12 * kWord, c.info, 0x40},
                                                 {13 * kWord, kRelative, 0x80}};
        std::uintptr_t image[16] = {};
        std::uintptr_t* entry = image + 4;
        for (const auto& relocation : relocations) {
          *entry++ = relocation[0];
          *entry++ = relocation[1];
          // Without an addend, the word holds the address linked in.
          if (with_addend) {
            *entry++ = relocation[2];
          } else {
            image[relocation[0] / kWord] = relocation[2];
          }
        }
        std::intptr_t table =
            with_addend ? kRelocationsWithAddend : kRelocations;
        if (!listed) table = 0x6ffffffb;  // FLAGS_1 in its place
        std::uintptr_t bytes = 2 * (with_addend ? sizeof(RelocationWithAddend)
                                                : sizeof(Relocation));
        const DynamicEntry dynamic[] = {
            {table, 4 * kWord},
            {with_addend ? kRelocationsWithAddendBytes : kRelocationsBytes,
             listed ? bytes : 0},
            {kDynamicEnd, 0}};
        auto base = reinterpret_cast<std::uintptr_t>(image);
        ApplyRelativeRelocations(dynamic, base, kRelative);
        std::uintptr_t kept = with_addend ? 0 : 1;  // what is left unmoved
        EXPECT_EQ(image[12], listed && c.moved ? base + 0x40 : kept * 0x40);
        EXPECT_EQ(image[13], listed ? base + 0x80 : kept * 0x80);
        EXPECT_EQ(image[4], 12 * kWord);  // the table itself is kept
      }
    }
  }
}

}  // namespace
}  // namespace classify::platform
