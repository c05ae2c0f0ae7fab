// The Windows executables, run for real under Wine with the same cases as the
// Linux build and inspected as built: the x64 one under Wine's 64-bit loader,
// the 32-bit x86 one under Wine's 32-bit loader and the ARM64 one under
// Wine's ARM loader, each in QEMU's user-mode emulation (scripts/wine32.sh
// and scripts/wine-arm64.sh set them up).
//
// Wine is not Windows. Where it differs (a closed descriptor becomes a handle
// that fails, a pipe without reader gives 233), the program's own part is
// asserted: exit code 1 and an EInOutError report of the code it was given.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "binary_tools.h"
#include "child_process.h"
#include "program_cases.h"

namespace classify::test {
namespace {

const std::string kWin64 = CLASSIFY_WIN64_EXE;
const std::string kWin32 = CLASSIFY_WIN32_EXE;
const std::string kArm64 = CLASSIFY_ARM64_EXE;
const std::string kWine = CLASSIFY_WINE;
const std::string kWine32 = CLASSIFY_WINE32;  // the runner wine32.sh made
const std::string kWineArm64 = CLASSIFY_WINE_ARM64;  // wine-arm64.sh's
const std::string kWineServer = CLASSIFY_WINESERVER;
const std::string kSourceDir = CLASSIFY_SOURCE_DIR;

struct Target {
  std::string exe;
  std::string tools;  // prefix of the binary tools that read it
  std::uint64_t image_base;
  std::string wine;        // what runs it
  bool traps_on_division;  // or the program checks the divisor itself
};

const Target kTargets[] = {
    {kWin64, "x86_64-w64-mingw32-", 0x140000000, kWine, true},
    {kWin32, "i686-w64-mingw32-", 0x400000, kWine32, true},
    {kArm64, "llvm-", 0x140000000, kWineArm64, false},
};

// The kits in QEMU, each with its runner and its server beside it.
const std::string kKits[] = {kWine32, kWineArm64};

// Where the batch made its locales.
std::string g_locales;

// The environment of a run under a locale whose code pages Wine takes:
// uk_UA.UTF-8 gives ANSI 1251 and OEM 866, de_DE.UTF-8 ANSI 1252 and OEM 850.
std::vector<std::string> Locale(const std::string& name) {
  return {"LOCPATH=" + g_locales, "LC_ALL=" + name};
}

// One Wine prefix and one wineserver for the whole batch: a cold start takes
// seconds, a warm one a fraction of that.
class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The caller's Wine settings change nothing: every Wine variable is
    // cleared, and those the suite relies on are set here or by a run.
    std::vector<std::string> callers;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      std::string entry = *variable;
      if (entry.rfind("WINE", 0) == 0) {
        callers.push_back(entry.substr(0, entry.find('=')));
      }
    }
    for (const std::string& name : callers) unsetenv(name.c_str());
    prefix_ = std::make_unique<TempDir>();
    setenv("WINEPREFIX", prefix_->path().c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // The code pages follow the locale: ANSI 1252 and OEM 437 under this one.
    setenv("LC_ALL", "C.UTF-8", 1);
    // The locales whose code pages show what Windows users of those
    // languages meet, made into a folder of the batch's own.
    locales_ = std::make_unique<TempDir>();
    g_locales = locales_->path();
    for (const char* locale : {"uk_UA", "de_DE"}) {
      std::string make = "localedef -i " + std::string(locale) + " -f UTF-8 '" +
                         g_locales + "/" + locale + ".UTF-8' >/dev/null 2>&1";
      ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    for (const std::string& kit : kKits) {
      ASSERT_TRUE(std::filesystem::exists(kit))
          << kit << " is missing: run scripts/wine32.sh or wine-arm64.sh "
          << "with " << std::filesystem::path(kit).parent_path();
    }
    // Wine's own processes outlive a run: they must not hold our pipes.
    const std::string quiet = " </dev/null >/dev/null 2>&1";
    for (std::string server : Servers()) {
      server += " -p";
      server += quiet;
      ASSERT_EQ(std::system(server.c_str()), 0) << server;
    }
    // The first start sets up the 64-bit prefix, and warms up all three. Empty
    // input ends in a report.
    for (const Target& target : kTargets) {
      int first =
          std::system((target.wine + " '" + target.exe + "'" + quiet).c_str());
      ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 1)
          << target.exe << " " << first;
    }
  }
  void TearDown() override {
    for (const std::string& server : Servers()) {
      static_cast<void>(
          std::system((server + " -k </dev/null >/dev/null 2>&1").c_str()));
    }
    prefix_.reset();
  }

 private:
  // The wineserver commands of the prefixes: the batch's own (in the
  // environment) and each kit's.
  static std::vector<std::string> Servers() {
    std::vector<std::string> servers = {kWineServer};
    for (const std::string& kit : kKits) {
      servers.push_back(
          "'" + (std::filesystem::path(kit).parent_path() / "server").string() +
          "'");
    }
    return servers;
  }

  std::unique_ptr<TempDir> prefix_;
  std::unique_ptr<TempDir> locales_;
};

// Runs what the options name under the target's Wine. Wine in QEMU now and
// then dies of a fault of its own, inside the emulator, before the program
// has written anything: QEMU then ends with 139 (signal 11). A fault of the
// program's is a Windows exception, which Wine reports otherwise. Such a run
// is made once more, and said so.
ChildResult RunInWine(const Target& target, const ChildOptions& options) {
  ChildResult result = RunChild(target.wine, options);
  if (target.wine != kWine && result.exit_code == 139 && result.out.empty()) {
    std::cout << "note: Wine died inside QEMU (139); run again: "
              << options.arguments.back() << "\n";
    result = RunChild(target.wine, options);
  }
  return result;
}

// Runs the target's executable, or a copy of it at exe.
ChildResult RunUnderWine(const Target& target, const std::string& input,
                         Stream in = Stream::kPipe, Stream out = Stream::kPipe,
                         const std::string& exe = "",
                         const std::vector<std::string>& environment = {}) {
  ChildOptions options;
  options.input = input;
  options.in = in;
  options.out = out;
  options.arguments = {exe.empty() ? target.exe : exe};
  options.environment = environment;
  options.timeout_seconds = 60;
  return RunInWine(target, options);
}

// A copy of the target's executable at folder/classify.exe, with the folder
// made as needed.
std::string CopyOfExe(const Target& target, const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::string exe = folder + "/classify.exe";
  std::filesystem::copy_file(target.exe, exe);
  return exe;
}

// The message line of the division report of a run of exe.
std::string DivisionMessageOf(const Target& target, const std::string& exe,
                              const std::vector<std::string>& environment) {
  ChildResult result = RunUnderWine(target, "1 2 0\n\n", Stream::kPipe,
                                    Stream::kPipe, exe, environment);
  EXPECT_EQ(result.exit_code, 1) << exe << result.err;
  std::size_t start = result.err.find(".\r\n");
  if (start == std::string::npos) return result.err;
  start += 3;
  return result.err.substr(start, result.err.find('\r', start) - start);
}

// The name Wine gives a folder of ours.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

bool IsReport(const ChildResult& result, const std::string& class_name,
              const std::string& message) {
  return result.exit_code == 1 &&
         std::regex_match(
             result.err,
             std::regex(ReportPattern(class_name, message, "classify\\.exe")));
}

TEST(WindowsTest, WritesTheQuotientAndItsWordThroughPipesAndFiles) {
  for (const Target& target : kTargets) {
    for (Stream in : {Stream::kPipe, Stream::kFile}) {
      for (Stream out : {Stream::kPipe, Stream::kFile}) {
        for (const Row& row : kRows) {
          ChildResult result = RunUnderWine(target, row.input, in, out);
          EXPECT_EQ(result.exit_code, 0) << target.exe << row.input;
          EXPECT_EQ(result.out, row.output) << target.exe << row.input;
          EXPECT_EQ(result.err, "") << target.exe << row.input;
        }
      }
    }
  }
}

TEST(WindowsTest, ReportsBothFailuresByteForByte) {
  const std::size_t name = std::string("classify.exe").size();
  for (const Target& target : kTargets) {
    for (const InputFailure& failure : kInputFailures) {
      for (const char* input : failure.inputs) {
        ChildResult result = RunUnderWine(target, input);
        EXPECT_TRUE(IsReport(result, failure.class_name, failure.message))
            << target.exe << input << result.err;
        EXPECT_EQ(result.err.size(), failure.fixed + name)
            << target.exe << input;
        EXPECT_EQ(result.out, "") << target.exe << input;
      }
    }
  }
}

TEST(WindowsTest, FailingStreamsAreReportedWithTheirCode) {
  for (const Target& target : kTargets) {
    for (const StreamFailure& c : kStreamFailures) {
      ChildResult result = RunUnderWine(target, "3 5 2\r\n\r\n", c.in, c.out);
      // Wine's loaders in QEMU (the 32-bit and the ARM one) hand a closed
      // standard input over as one that is at its end: the program then
      // reads three zeros, as it must.
      if (target.wine != kWine && c.in == Stream::kClosed) {
        EXPECT_TRUE(IsReport(result, "EDivByZero", "Division by zero\\."))
            << result.err;
        continue;
      }
      EXPECT_TRUE(IsReport(result, "EInOutError", c.under_wine))
          << target.exe << " " << c.name << ": " << result.exit_code << " "
          << result.err;
      EXPECT_EQ(result.out, "") << target.exe << " " << c.name;
    }
  }
}

// What a run under a Windows parent gives: its exit code, its exact output,
// and its report (class and message), or nothing at all on standard error.
struct Outcome {
  int exit_code;
  std::string out;
  const char* class_name;  // null: nothing on standard error
  const char* message;
};

// The standard handles and flags a Windows parent may hand the program (the
// launcher's states, see tests/win32/launcher.cc), each with a normal run, a
// bad number and a zero divisor. GetStdHandle gives a null handle or
// INVALID_HANDLE_VALUE as it was handed over: a null one is a handle that
// fails (code 6 on a read), INVALID_HANDLE_VALUE is no handle at all (104
// for input, 105 for output), the NUL device reads as empty (three zeros)
// and takes every write.
struct HandedState {
  const char* state;
  Outcome normal;
  Outcome bad_number;
  Outcome zero_divisor;
};

const Outcome kReadFails = {1, "", "EInOutError", "I/O error 6\\."};
const Outcome kNoInput = {1, "", "EInOutError", "I/O error 104\\."};
const Outcome kNoOutput = {1, "", "EInOutError", "I/O error 105\\."};
const Outcome kBadNumber = {1, "", "EInOutError", "Invalid numeric input\\."};
const Outcome kDivision = {1, "", "EDivByZero", "Division by zero\\."};
const Outcome kSilentFailure = {1, "", nullptr, nullptr};

const HandedState kHandedStates[] = {
    {"input-null", kReadFails, kReadFails, kReadFails},
    {"input-invalid", kNoInput, kNoInput, kNoInput},
    {"input-nul", kDivision, kDivision, kDivision},
    {"output-null", kNoOutput, kBadNumber, kDivision},
    {"output-invalid", kNoOutput, kBadNumber, kDivision},
    {"output-nul", {0, "", nullptr, nullptr}, kBadNumber, kDivision},
    {"error-null",
     {0, "2Kvadratna\r\n", nullptr, nullptr},
     kSilentFailure,
     kSilentFailure},
    {"all-null", kSilentFailure, kSilentFailure, kSilentFailure},
    {"detached", kSilentFailure, kSilentFailure, kSilentFailure},
};

TEST(WindowsTest, RunsTheSameWhateverAWindowsParentHandsIt) {
  for (const Target& target : kTargets) {
    std::string launcher =
        (std::filesystem::path(target.exe).parent_path() / "launcher.exe")
            .string();
    for (const HandedState& handed : kHandedStates) {
      const std::pair<const char*, const Outcome*> runs[] = {
          {"3 5 2\r\n\r\n", &handed.normal},
          {"x 5 2\r\n\r\n", &handed.bad_number},
          {"1 2 0\r\n\r\n", &handed.zero_divisor}};
      for (const auto& [input, expected] : runs) {
        ChildOptions options;
        options.input = input;
        options.arguments = {launcher, handed.state, WindowsPath(target.exe)};
        options.timeout_seconds = 60;
        ChildResult result = RunInWine(target, options);
        std::string context = target.exe + " " + handed.state + " " + input;
        EXPECT_EQ(result.exit_code, expected->exit_code) << context;
        EXPECT_EQ(result.out, expected->out) << context;
        if (expected->class_name == nullptr) {
          EXPECT_EQ(result.err, "") << context;
        } else {
          EXPECT_TRUE(std::regex_match(
              result.err,
              std::regex(ReportPattern(expected->class_name, expected->message,
                                       "classify\\.exe"))))
              << context << ": " << result.err;
        }
      }
    }
  }
}

TEST(WindowsTest, ReportsInTheLanguageOfAFileBesideTheProgram) {
  for (const Target& target : kTargets) {
    TempDir dir;
    std::string exe = CopyOfExe(target, dir.path());
    // ANSI text, converted to the OEM code page with the rest of the report:
    // the u with diaeresis is 0xFC in one and 0x81 in the other.
    static_cast<void>(dir.Write(
        "classify.messages",
        MessagesFile({"Ung\xFCltige Zahl", "Division durch Null"}, "\r\n")));
    for (const Row& c : TranslatedReports(
             {"Ung\x81ltige Zahl", "Division durch Null"}, "classify\\.exe")) {
      ChildResult result =
          RunUnderWine(target, c.input, Stream::kPipe, Stream::kPipe, exe);
      EXPECT_EQ(result.exit_code, 1) << target.exe;
      EXPECT_TRUE(std::regex_match(result.err, std::regex(c.output)))
          << target.exe << result.err;
    }
  }
}

TEST(WindowsTest, FindsItsMessagesFileBesideItWhateverTheFolderIsCalled) {
  // Under code page 1251 a "u" stands in for the "ü" of a folder's name in
  // the ANSI form of the program's path; a CJK letter has no stand-in at
  // all; and a folder path longer than MAX_PATH fails in the ANSI calls.
  // The file beside the program is found in each, and a decoy in the folder
  // the ANSI path names is never read.
  const std::string found = "division-by-zero=Found beside it\n";
  for (const Target& target : kTargets) {
    TempDir root;
    struct Case {
      std::string folder;
      std::string file;  // the messages file, empty for none
      std::string message;
    };
    const std::string deep = root.path() + "/" + std::string(100, 'a') + "/" +
                             std::string(100, 'b') + "/" +
                             std::string(100, 'c');
    ASSERT_GT(WindowsPath(deep).size(), 260U);
    const Case cases[] = {
        {root.path() + "/My Tools \xC3\xBC", "", "Division by zero."},
        {root.path() + "/\xD0\x9C\xD0\xBE\xD1\x97 \xE6\x88\x91\xE7\x9A\x84",
         found, "Found beside it."},
        {deep, found, "Found beside it."},
    };
    std::filesystem::create_directories(root.path() + "/My Tools u");
    static_cast<void>(
        root.Write("My Tools u/classify.messages", "division-by-zero=Decoy\n"));
    for (const Case& c : cases) {
      std::string exe = CopyOfExe(target, c.folder);
      if (!c.file.empty()) {
        std::ofstream(c.folder + "/classify.messages", std::ios::binary)
            << c.file;
      }
      EXPECT_EQ(DivisionMessageOf(target, exe, Locale("uk_UA.UTF-8")),
                c.message)
          << target.exe << " in " << c.folder;
    }
  }
}

// The processes that hold path open, by their descriptors.
bool HeldOpen(const std::string& path) {
  std::error_code ignored;
  for (const auto& process :
       std::filesystem::directory_iterator("/proc", ignored)) {
    for (const auto& descriptor :
         std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
      if (std::filesystem::read_symlink(descriptor.path(), ignored) == path) {
        return true;
      }
    }
  }
  return false;
}

TEST(WindowsTest, ReadsItsMessagesFileWhileAnotherProgramWritesToIt) {
  // An editor holds the file open for writing; here cmd.exe does, with the
  // program's own output appended to it while it waits. The runners in
  // QEMU run one program at a time, so the x64 executable stands for all:
  // they open the file with the same code.
  std::cout << "note: the 32-bit and ARM executables are not run beside a "
               "holder: their runners take one program at a time\n";
  {
    const Target& target = kTargets[0];
    TempDir dir;
    std::string exe = CopyOfExe(target, dir.path());
    std::string messages =
        dir.Write("classify.messages", "division-by-zero=Shared\n");
    static_cast<void>(
        dir.Write("hold.bat", "@\"" + WindowsPath(exe) + "\" >> \"" +
                                  WindowsPath(messages) + "\"\r\n"));
    Pipe input;
    const int sources[3] = {input.read(), -1, -1};
    pid_t holder =
        StartChild(target.wine, sources,
                   {"cmd", "/c", WindowsPath(dir.path() + "/hold.bat")});
    input.CloseRead();
    for (int i = 0; i < 600 && !HeldOpen(messages); ++i) usleep(50000);
    ASSERT_TRUE(HeldOpen(messages)) << target.exe;
    EXPECT_EQ(DivisionMessageOf(target, exe, {}), "Shared.") << target.exe;
    input.CloseWrite();  // the holder reads three zeros and ends
    waitpid(holder, nullptr, 0);
  }
}

// A messages file in each form a Windows user may save it: the texts as
// written, and as a report to a file or a pipe carries them, in the OEM code
// page.
struct SavedTranslation {
  const char* name;
  std::string locale;
  std::string file;
  std::string to_a_file;     // the division message, in the OEM code page
  std::string on_a_console;  // the same as the console shows it, in UTF-8
};

const std::string kUkrainianDivision =
    "\xD0\x94\xD1\x96\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xBD\xD1\x8F "
    "\xD0\xBD\xD0\xB0 \xD0\xBD\xD1\x83\xD0\xBB\xD1\x8C.";

std::vector<SavedTranslation> SavedTranslations() {
  const std::string bom = "\xEF\xBB\xBF";
  return {
      {"German, UTF-8 with a byte order mark", "de_DE.UTF-8",
       bom + "division-by-zero=Ung\xC3\xBCltige Zahl\r\n", "Ung\x81ltige Zahl.",
       "Ung\xC3\xBCltige Zahl."},
      {"German, ANSI", "de_DE.UTF-8", "division-by-zero=Ung\xFCltige Zahl\r\n",
       "Ung\x81ltige Zahl.", "Ung\xC3\xBCltige Zahl."},
      {"Ukrainian, UTF-8 with a byte order mark", "uk_UA.UTF-8",
       bom + "division-by-zero=\xD0\xA5\xD0\xB8\xD0\xB1\xD0\xBD\xD0\xB5 "
             "\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE\r\n",
       "\x95\xA8\xA1\xAD\xA5 \xE7\xA8\xE1\xAB\xAE.",
       "\xD0\xA5\xD0\xB8\xD0\xB1\xD0\xBD\xD0\xB5 "
       "\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE."},
      // Code page 866 lacks the letter i of this text; a console shows it.
      {"Ukrainian, UTF-8, a letter the OEM code page lacks", "uk_UA.UTF-8",
       bom + "division-by-zero=" + kUkrainianDivision + "\r\n", "",
       kUkrainianDivision},
      {"Ukrainian, ANSI (the shipped file)", "uk_UA.UTF-8",
       ReadFile(kSourceDir + "/examples/uk/classify.messages"), "",
       kUkrainianDivision},
  };
}

TEST(WindowsTest, ATranslationSavedAsUtf8OrAnsiReachesAFileInTheOemCodePage) {
  for (const Target& target : kTargets) {
    for (const SavedTranslation& c : SavedTranslations()) {
      if (c.to_a_file.empty()) continue;
      TempDir dir;
      std::string exe = CopyOfExe(target, dir.path());
      static_cast<void>(dir.Write("classify.messages", c.file));
      EXPECT_EQ(DivisionMessageOf(target, exe, Locale(c.locale)), c.to_a_file)
          << target.exe << ": " << c.name;
    }
  }
}

// What Wine's console showed on a terminal, without the escape sequences it
// wraps around each write.
std::string Shown(const std::string& screen) {
  return std::regex_replace(screen, std::regex("\x1B\\[[0-9;?]*[A-Za-z]"), "");
}

TEST(WindowsTest, EveryLetterOfAReportShowsOnAConsole) {
  // Standard error is a console; the numbers come through a pipe.
  for (const Target& target : kTargets) {
    for (const SavedTranslation& c : SavedTranslations()) {
      TempDir dir;
      std::string exe = CopyOfExe(target, dir.path());
      static_cast<void>(dir.Write("classify.messages", c.file));
      Terminal terminal;
      Pipe input;
      const int sources[3] = {input.read(), terminal.slave(), terminal.slave()};
      pid_t child = StartChild(target.wine, sources, {exe}, Locale(c.locale));
      input.CloseRead();
      ASSERT_EQ(write(input.write(), "1 2 0\n", 6), 6);
      input.CloseWrite();
      int status = 0;
      waitpid(child, &status, 0);
      std::string shown = Shown(terminal.Screen(1000, 2000));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_NE(shown.find("Exception EDivByZero in module classify.exe at "),
                std::string::npos)
          << target.exe << ": " << c.name << ": " << shown;
      EXPECT_NE(shown.find(".\r\n" + c.on_a_console + "\r\n"),
                std::string::npos)
          << target.exe << ": " << c.name << ": " << shown;
    }
  }
}

TEST(WindowsTest, EachStatementReachesTheConsoleBeforeTheLastLineIsAskedFor) {
  // Console input does not reach the 32-bit loader through QEMU, and the ARM
  // one cannot name its working folder on a console there: the x64
  // executable stands for all.
  std::cout << "note: console input is typed to the x64 executable only: "
               "Wine's loaders in QEMU do not take it\n";
  const Target& target = kTargets[0];
  struct Case {
    std::string line;
    std::string shown;  // after the echo of the line
  };
  const Case cases[] = {
      {"3 5 2\r", "2Kvadratna\r\n"},
      {"1 2 3\r", "0pryamokutna\r\n"},
      {"10 10 1\r", "10"},
  };
  for (const Case& c : cases) {
    Terminal terminal;
    const int sources[3] = {terminal.slave(), terminal.slave(),
                            terminal.slave()};
    pid_t child = StartChild(target.wine, sources, {target.exe});
    terminal.Type(c.line);
    std::string echo = c.line.substr(0, c.line.size() - 1) + "\r\n";
    std::string shown;
    for (int i = 0; i < 40 && shown.size() < echo.size() + c.shown.size();
         ++i) {
      shown += Shown(terminal.Screen(1, 500));
    }
    EXPECT_EQ(shown, echo + c.shown) << c.line;
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "it waits for a line";
    terminal.Type("\r");
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

TEST(WindowsTest, OptionsAsCmdExeHandsThemOver) {
  // A batch file gives the command line exactly as a user types it at the
  // prompt: quotes and all.
  struct Case {
    std::string arguments;
    std::string output;  // what it starts with
  };
  const Case cases[] = {
      {R"("--help")", "Usage: classify\r\n"},
      {R"("/?")", "Usage: classify\r\n"},
      {R"(--"version")", "classify " CLASSIFY_VERSION "\r\n"},
      {R"("--help" extra)", "2Kvadratna\r\n"},
      {R"("--help me")", "2Kvadratna\r\n"},
  };
  for (const Target& target : kTargets) {
    TempDir dir;
    for (const Case& c : cases) {
      std::string batch =
          dir.Write("run.bat", "@\"" + WindowsPath(target.exe) + "\" " +
                                   c.arguments + "\r\n");
      ChildOptions options;
      options.input = "3 5 2\r\n\r\n";
      options.arguments = {"cmd", "/c", WindowsPath(batch)};
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      EXPECT_EQ(result.exit_code, 0) << target.exe << " " << c.arguments;
      EXPECT_EQ(result.out.substr(0, c.output.size()), c.output)
          << target.exe << " " << c.arguments << ": " << result.out;
    }
  }
}

TEST(WindowsTest, AnswersALoneHelpOrVersionFromItsCommandLine) {
  for (const Target& target : kTargets) {
    for (const OptionCase& c : kOptionCases) {
      const std::string& output =
          c.on_windows.empty() ? c.output : c.on_windows;
      ChildOptions options;
      options.input = "3 5 2\n\n";
      options.arguments = {target.exe};
      options.arguments.insert(options.arguments.end(), c.arguments.begin(),
                               c.arguments.end());
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      EXPECT_EQ(result.exit_code, 0) << target.exe << c.arguments[0];
      EXPECT_EQ(result.out.substr(0, output.size()), output)
          << target.exe << c.arguments[0];
    }
  }
}

// The disassembly of one function of an executable.
std::string Disassembly(const Target& target, const std::string& function) {
  return test::Disassembly(target.tools + "objdump", target.exe, function);
}

// The address of the first instruction whose text holds `text`, and of the
// instruction after it.
std::pair<std::uint64_t, std::uint64_t> Instruction(const std::string& code,
                                                    const std::string& text) {
  std::istringstream lines(code);
  std::uint64_t found = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch address;
    if (!std::regex_search(line, address, std::regex(R"(^\s*([0-9a-f]+):)"))) {
      continue;
    }
    std::uint64_t here = std::stoull(address[1], nullptr, 16);
    if (found != 0) return {found, here};
    if (line.find(text) != std::string::npos) found = here;
  }
  return {found, 0};
}

// The offsets in the reports point at the dividing instruction (where the
// processor does not trap, just after the call of the program's own check)
// and just after the check that follows the first line skip: every
// executable, from its code and from its reports.
TEST(WindowsTest, ReportOffsetsMapBackToTheSource) {
  const std::string division_line =
      MainRoutineLine(kSourceDir, "dividend / divisor");
  const std::string divisor_check_line =
      MainRoutineLine(kSourceDir, "DivisionByZero(), AddressAfterThisCall()");
  const std::string check_line =
      MainRoutineLine(kSourceDir, "CheckIo(process);", "SkipLine(streams);");
  for (const Target& target : kTargets) {
    std::string quotient =
        Disassembly(target,
                    "classify::(anonymous "
                    "namespace)::Quotient(classify::Process&, int, int)");
    std::uint64_t division = 0;
    if (target.traps_on_division) {
      division = Instruction(quotient, "idiv").first;
      ASSERT_NE(division, 0U) << target.exe << quotient;
      EXPECT_EQ(quotient.find("ReportFailure"), std::string::npos)
          << target.exe << quotient;
      EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, division),
                division_line)
          << target.exe;
    } else {
      // 64-bit ARM divides by zero to 0: the program checks the divisor
      // before the sdiv, and reports just after the call in its check.
      EXPECT_NE(Instruction(quotient, "sdiv").first, 0U) << quotient;
      division = Instruction(quotient, "AddressAfterThisCall").second;
      ASSERT_NE(division, 0U) << target.exe << quotient;
      EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, division - 1),
                divisor_check_line)
          << target.exe;
    }

    std::string main =
        Disassembly(target, "classify::MainRoutine(classify::Process&)");
    std::uint64_t after_check =
        Instruction(main, "<classify::CheckIo(classify::Process&)>").second;
    ASSERT_NE(after_check, 0U) << target.exe << main;
    EXPECT_EQ(SourceAt(target.tools + "addr2line", target.exe, after_check - 1),
              check_line)
        << target.exe;

    EXPECT_EQ(
        ReportOffset(RunUnderWine(target, "1 2 0\n\n").err) + target.image_base,
        division);
    EXPECT_EQ(
        ReportOffset(RunUnderWine(target, "x 2 3\n\n").err) + target.image_base,
        after_check);
  }
}

// An executable's bytes, read as the PE format lays them out.
class PeImage {
 public:
  explicit PeImage(const std::string& path) : bytes_(ReadFile(path)) {}

  [[nodiscard]] std::uint16_t Machine() const {
    return static_cast<std::uint16_t>(Read(pe() + 4, 2));
  }
  [[nodiscard]] std::uint16_t Magic() const {  // 0x10B PE32, 0x20B PE32+
    return static_cast<std::uint16_t>(Read(optional(), 2));
  }
  [[nodiscard]] std::uint16_t Subsystem() const {
    return static_cast<std::uint16_t>(Read(optional() + 68, 2));
  }
  [[nodiscard]] std::uint16_t DllCharacteristics() const {
    return static_cast<std::uint16_t>(Read(optional() + 70, 2));
  }
  [[nodiscard]] std::uint64_t ImageBase() const {
    return wide() ? Read(optional() + 24, 8) : Read(optional() + 28, 4);
  }
  // Where the process starts, as an address at the image base.
  [[nodiscard]] std::uint64_t EntryPoint() const {
    return ImageBase() + Read(optional() + 16, 4);
  }
  // The size of data directory `index`: 3 the exception directory, 5 the
  // base relocations.
  [[nodiscard]] std::uint32_t DirectorySize(int index) const {
    return static_cast<std::uint32_t>(Read(Directory(index) + 4, 4));
  }

  // Moves the image base by delta and adjusts every address the relocation
  // directory names, as a loader does when it loads the image elsewhere.
  // Returns how many addresses it adjusted.
  int Rebase(std::uint64_t delta) {
    int adjusted = 0;
    std::size_t at = FileOffset(Read(Directory(5), 4));
    std::size_t end = at + DirectorySize(5);
    while (at + 8 <= end) {
      std::uint64_t page = Read(at, 4);
      std::size_t block_end = at + Read(at + 4, 4);
      for (at += 8; at + 2 <= block_end; at += 2) {
        auto entry = Read(at, 2);
        std::size_t width = entry >> 12 == 10 ? 8 : entry >> 12 == 3 ? 4 : 0;
        if (width == 0) continue;  // padding
        std::size_t place = FileOffset(page + (entry & 0xFFF));
        Write(place, width, Read(place, width) + delta);
        ++adjusted;
      }
    }
    if (wide()) {
      Write(optional() + 24, 8, ImageBase() + delta);
    } else {
      Write(optional() + 28, 4, ImageBase() + delta);
    }
    return adjusted;
  }

  void Save(const std::string& path) const {
    std::ofstream(path, std::ios::binary) << bytes_;
  }

 private:
  [[nodiscard]] std::uint64_t Read(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
      value = value << 8 | static_cast<unsigned char>(bytes_.at(at + i - 1));
    }
    return value;
  }
  void Write(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i, value >>= 8) {
      bytes_.at(at + i) = static_cast<char>(value & 0xFF);
    }
  }
  [[nodiscard]] std::size_t pe() const { return Read(0x3C, 4); }
  [[nodiscard]] std::size_t optional() const { return pe() + 24; }
  [[nodiscard]] bool wide() const { return Magic() == 0x20B; }
  [[nodiscard]] std::size_t Directory(int index) const {
    return optional() + (wide() ? 112 : 96) +
           8 * static_cast<std::size_t>(index);
  }
  // Where the byte at a relative address lies in the file.
  [[nodiscard]] std::size_t FileOffset(std::uint64_t address) const {
    std::size_t sections = optional() + Read(pe() + 20, 2);
    for (std::size_t i = 0; i < Read(pe() + 6, 2); ++i) {
      std::size_t section = sections + 40 * i;
      std::uint64_t start = Read(section + 12, 4);
      if (address >= start && address < start + Read(section + 16, 4)) {
        return Read(section + 20, 4) + (address - start);
      }
    }
    throw std::runtime_error("no section holds that address");
  }

  std::string bytes_;
};

TEST(WindowsTest, ExecutablesAreConsoleProgramsThatImportOnlyTheSystem) {
  struct Case {
    const Target& target;
    std::uint16_t machine;
    std::uint16_t magic;
  };
  const Case cases[] = {
      {kTargets[0], 0x8664, 0x20B},  // x86-64, PE32+
      {kTargets[1], 0x14C, 0x10B},   // i386, PE32: the home platform
      {kTargets[2], 0xAA64, 0x20B},  // 64-bit ARM, PE32+
  };
  for (const Case& c : cases) {
    PeImage image(c.target.exe);
    EXPECT_EQ(image.Machine(), c.machine) << c.target.exe;
    EXPECT_EQ(image.Magic(), c.magic) << c.target.exe;
    EXPECT_EQ(image.Subsystem(), 3) << c.target.exe;  // the console

    // The process starts in the program's own entry, with no runtime before.
    std::string code =
        CommandOutput(c.target.tools + "objdump -d '" + c.target.exe + "'");
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(code, entry,
                                  std::regex("([0-9a-f]+) <_?ProgramEntry>:")));
    EXPECT_EQ(image.EntryPoint(), std::stoull(entry[1], nullptr, 16))
        << c.target.exe;

    std::istringstream lines(
        CommandOutput(c.target.tools + "objdump -p '" + c.target.exe + "'"));
    std::set<std::string> libraries;
    std::set<std::string> functions;
    std::smatch name;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, name, std::regex(R"(DLL Name: (\S+))"))) {
        libraries.insert(name[1]);
      } else if (std::regex_match(
                     line, name,
                     std::regex(R"(\s+(?:[0-9a-f]+\s+)?\d+\s+(\w+))"))) {
        functions.insert(name[1]);
      }
    }
    // user32 is loaded only when a report needs it.
    EXPECT_EQ(libraries, std::set<std::string>{"KERNEL32.dll"}) << c.target.exe;
    // No allocator is imported, so nothing can be allocated.
    EXPECT_TRUE(functions.count("ReadFile") == 1) << c.target.exe;
    for (const std::string& function : functions) {
      EXPECT_EQ(function.find("Alloc"), std::string::npos) << function;
      EXPECT_EQ(function.find("Heap"), std::string::npos) << function;
    }
  }
}

// The libraries a run loads, as Wine's loader traces them on standard error,
// by their file names in lower case.
std::set<std::string> LoadedLibraries(const std::string& trace) {
  std::set<std::string> libraries;
  const std::regex loaded(R"(Loaded L"[^"]*\\\\([^"\\]+)\")");
  for (std::sregex_iterator it(trace.begin(), trace.end(), loaded), end;
       it != end; ++it) {
    std::string name = (*it)[1];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    libraries.insert(name);
  }
  return libraries;
}

TEST(WindowsTest, ANormalRunLoadsNoWindowSystemLibrary) {
  // user32 brings the window system's libraries, which a process pays for at
  // its start and its end. Only a report to a file or a pipe loads it, for
  // its code page conversion; the report run shows that the trace sees it.
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    bool loads_user32;
  };
  const Case cases[] = {
      {{}, "3 5 2\r\n\r\n", false},
      {{"--help"}, "", false},
      {{"--version"}, "", false},
      {{}, "1 2 0\n", true},
  };
  for (const Target& target : kTargets) {
    for (const Case& c : cases) {
      ChildOptions options;
      options.input = c.input;
      options.arguments = {target.exe};
      options.arguments.insert(options.arguments.end(), c.arguments.begin(),
                               c.arguments.end());
      options.environment = {"WINEDEBUG=+loaddll"};
      options.timeout_seconds = 60;
      ChildResult result = RunInWine(target, options);
      std::set<std::string> loaded = LoadedLibraries(result.err);
      std::string context = target.exe + " " + c.input;
      for (const std::string& argument : c.arguments) context += argument;
      EXPECT_EQ(result.exit_code, c.loads_user32 ? 1 : 0) << context;
      ASSERT_EQ(loaded.count("classify.exe"), 1U) << context << result.err;
      EXPECT_EQ(loaded.count("kernel32.dll"), 1U) << context;
      EXPECT_EQ(loaded.count("user32.dll"), c.loads_user32 ? 1U : 0U)
          << context << result.err;
      if (!c.loads_user32) {
        EXPECT_EQ(loaded.count("gdi32.dll"), 0U) << context;
      }
    }
  }
}

TEST(WindowsTest, AReportGoesOutUnconvertedWhenUser32CannotBeLoaded) {
  // The conversion is user32's; without it the report keeps its ANSI bytes
  // (the u with diaeresis stays 0xFC), and the exit code is still 1.
  for (const Target& target : kTargets) {
    TempDir dir;
    std::string exe = CopyOfExe(target, dir.path());
    static_cast<void>(dir.Write("classify.messages",
                                "division-by-zero=Ung\xFCltige Zahl\r\n"));
    std::vector<std::string> environment = Locale("de_DE.UTF-8");
    EXPECT_EQ(DivisionMessageOf(target, exe, environment), "Ung\x81ltige Zahl.")
        << target.exe;
    environment.emplace_back("WINEDLLOVERRIDES=user32=");
    EXPECT_EQ(DivisionMessageOf(target, exe, environment), "Ung\xFCltige Zahl.")
        << target.exe;
  }
}

TEST(WindowsTest, ExecutablesCarryWhatDebuggersAndLoadersLookFor) {
  constexpr std::uint16_t kDynamicBase = 0x0040;
  constexpr std::uint16_t kNxCompatible = 0x0100;
  constexpr std::uint16_t kNoSeh = 0x0400;
  constexpr std::uint16_t kTerminalServerAware = 0x8000;
  // The 64-bit ones: unwind data, so that a debugger, a crash dump or error
  // reporting can walk their stack, and relocations, without which Windows
  // loads them at their preferred address only.
  std::uint16_t flags = kDynamicBase | kNxCompatible | kTerminalServerAware;
  for (const Target* target : {&kTargets[0], &kTargets[2]}) {
    PeImage wide(target->exe);
    EXPECT_GT(wide.DirectorySize(3), 0U) << target->exe;
    EXPECT_GT(wide.DirectorySize(5), 0U) << target->exe;
    EXPECT_EQ(wide.DllCharacteristics() & flags, flags) << target->exe;
  }
  // The 32-bit one registers no structured exception handler.
  PeImage narrow(kTargets[1].exe);
  EXPECT_GT(narrow.DirectorySize(5), 0U);
  flags |= kNoSeh;
  EXPECT_EQ(narrow.DllCharacteristics() & flags, flags);
}

TEST(WindowsTest, ACopyLoadedAtAnotherBaseWorksTheSame) {
  // Rebased as a loader would, a copy gives the same bytes, the same
  // reports and the same offsets: its relocations are whole. The division
  // report of the 32-bit one still comes without structured exception
  // handling.
  for (const Target& target : kTargets) {
    TempDir dir;
    PeImage image(target.exe);
    EXPECT_GT(image.Rebase(0x1000000), 0) << target.exe;
    std::string copy = dir.path() + "/classify.exe";
    image.Save(copy);
    EXPECT_EQ(PeImage(copy).ImageBase(), target.image_base + 0x1000000);
    for (const char* input :
         {"3 5 2\r\n\r\n", "1 2 3\n\n", "1 2 0\n\n", "x 2 3\n\n"}) {
      ChildResult original = RunUnderWine(target, input);
      ChildResult moved =
          RunUnderWine(target, input, Stream::kPipe, Stream::kPipe, copy);
      EXPECT_EQ(moved.exit_code, original.exit_code) << target.exe << input;
      EXPECT_EQ(moved.out, original.out) << target.exe << input;
      EXPECT_EQ(moved.err, original.err) << target.exe << input;
    }
  }
}

// The value of a key in an executable's version resource: the key, its
// terminating zero and padding in UTF-16, then the value.
std::string VersionValue(const std::string& exe, const std::string& key) {
  auto utf16 = [](const std::string& text) {
    std::string wide;
    for (char byte : text) wide += std::string{byte, '\0'};
    return wide;
  };
  std::string bytes = ReadFile(exe);
  std::size_t at = bytes.find(utf16(key) + std::string(2, '\0'));
  if (at == std::string::npos) return "";
  at += 2 * key.size() + 2;
  while (at + 1 < bytes.size() && bytes[at] == '\0' && bytes[at + 1] == '\0') {
    at += 2;
  }
  std::string value;
  for (; at + 1 < bytes.size() && (bytes[at] != '\0' || bytes[at + 1] != '\0');
       at += 2) {
    value += bytes[at];
  }
  return value;
}

TEST(WindowsTest, ExecutablesCarryTheirVersionAndManifest) {
  for (const Target& target : kTargets) {
    EXPECT_EQ(VersionValue(target.exe, "FileVersion"), CLASSIFY_VERSION);
    EXPECT_EQ(VersionValue(target.exe, "ProductVersion"), CLASSIFY_VERSION);
    EXPECT_EQ(VersionValue(target.exe, "ProductName"), "classify");
    EXPECT_EQ(VersionValue(target.exe, "OriginalFilename"), "classify.exe");
    EXPECT_NE(VersionValue(target.exe, "FileDescription"), "");
    EXPECT_NE(VersionValue(target.exe, "LegalCopyright").find("MIT"),
              std::string::npos);
    // Run as the user who starts it; the manifest is the one Windows reads
    // when it creates the process.
    std::string bytes = ReadFile(target.exe);
    EXPECT_NE(bytes.find(R"(requestedExecutionLevel level="asInvoker")"),
              std::string::npos)
        << target.exe;
    EXPECT_NE(bytes.find("<supportedOS Id="), std::string::npos) << target.exe;
  }
}

}  // namespace
}  // namespace classify::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new classify::test::WineEnvironment);
  return RUN_ALL_TESTS();
}
