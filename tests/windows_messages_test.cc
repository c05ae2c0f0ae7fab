// The Windows executables' messages file, code pages and consoles: found
// beside the exe in any folder, read while another program holds it, saved
// as UTF-8 or ANSI, written to a file in the OEM code page and to a console
// with every letter, and each statement on a console before the last line.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "program_cases.h"
#include "wine_runner.h"

namespace classify::test {
namespace {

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
          RunExe(target, c.input, Stream::kPipe, Stream::kPipe, exe);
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
    const Target& target = TargetNamed("win64");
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
      {"German, UTF-8 without a byte order mark, as Notepad saves it",
       "de_DE.UTF-8", "division-by-zero=Ung\xC3\xBCltige Zahl\r\n",
       "Ung\x81ltige Zahl.", "Ung\xC3\xBCltige Zahl."},
      {"German, ANSI", "de_DE.UTF-8", "division-by-zero=Ung\xFCltige Zahl\r\n",
       "Ung\x81ltige Zahl.", "Ung\xC3\xBCltige Zahl."},
      {"Ukrainian, UTF-8 with a byte order mark", "uk_UA.UTF-8",
       bom + "division-by-zero=\xD0\xA5\xD0\xB8\xD0\xB1\xD0\xBD\xD0\xB5 "
             "\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE\r\n",
       "\x95\xA8\xA1\xAD\xA5 \xE7\xA8\xE1\xAB\xAE.",
       "\xD0\xA5\xD0\xB8\xD0\xB1\xD0\xBD\xD0\xB5 "
       "\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE."},
      {"Ukrainian, UTF-8 without a byte order mark", "uk_UA.UTF-8",
       "division-by-zero=\xD0\xA5\xD0\xB8\xD0\xB1\xD0\xBD\xD0\xB5 "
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

// A division run of exe with standard error a console and the numbers
// through a pipe: its wait status, and what the console showed.
std::pair<int, std::string> DivisionOnAConsole(
    const Target& target, const std::string& exe,
    const std::vector<std::string>& environment) {
  Terminal terminal;
  Pipe input;
  const int sources[3] = {input.read(), terminal.slave(), terminal.slave()};
  pid_t child = StartChild(target.wine, sources, {exe}, environment);
  input.CloseRead();
  EXPECT_EQ(write(input.write(), "1 2 0\n", 6), 6);
  input.CloseWrite();
  int status = 0;
  waitpid(child, &status, 0);
  return {status, Shown(terminal.Screen(1000, 2000))};
}

TEST(WindowsTest, EveryLetterOfAReportShowsOnAConsole) {
  for (const Target& target : kTargets) {
    for (const SavedTranslation& c : SavedTranslations()) {
      TempDir dir;
      std::string exe = CopyOfExe(target, dir.path());
      static_cast<void>(dir.Write("classify.messages", c.file));
      auto [status, shown] = DivisionOnAConsole(target, exe, Locale(c.locale));
      // The console is a process of Wine's own: in QEMU it now and then
      // dies before it shows anything (see RunInWine).
      if (target.wine != kWine && shown.empty()) {
        std::cout << "note: the console showed nothing in QEMU; run again: "
                  << target.exe << ": " << c.name << "\n";
        std::tie(status, shown) =
            DivisionOnAConsole(target, exe, Locale(c.locale));
      }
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
  const Target& target = TargetNamed("win64");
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

}  // namespace
}  // namespace classify::test
