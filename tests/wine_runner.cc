#include "wine_runner.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "program_cases.h"

namespace classify::test {
namespace {

// Where the batch made its locales.
std::string g_locales;

// One Wine prefix and one wineserver for the whole batch (or each shard of
// it): a cold start takes seconds, a warm one a fraction of that.
class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The caller's Wine settings change nothing: every Wine variable is
    // cleared, and those the suite relies on are set here or by a run.
    std::vector<std::string> callers;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      std::string entry = *variable;
      if (entry.starts_with("WINE")) {
        callers.push_back(entry.substr(0, entry.find('=')));
      }
    }
    for (const std::string& name : callers) unsetenv(name.c_str());
    // Nor does the caller's desktop: no display to open, and a runtime
    // folder of the batch's own, where Wine's display drivers find nothing
    // to connect to (with none at all, a newer Wine says so on the console).
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    runtime_ = std::make_unique<TempDir>();
    setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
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
          << kit << " is missing: run scripts/wine-kit.sh with its name "
          << "and " << std::filesystem::path(kit).parent_path();
    }
    ASSERT_TRUE(std::filesystem::exists(kWine))
        << kWine << " is missing: install Debian's wine64, or run "
        << "scripts/wine-kit.sh win64 "
        << std::filesystem::path(kWine).parent_path();
    // Wine's own processes outlive a run: they must not hold our pipes. A
    // kit's server may be running already, for another shard of the suite
    // (exit code 2); it serves this one too, one run at a time.
    const std::string quiet = " </dev/null >/dev/null 2>&1";
    const std::vector<std::string> servers = Servers();
    for (std::size_t i = 0; i < servers.size(); ++i) {
      std::string start = servers[i] + " -p" + quiet;
      int started = std::system(start.c_str());
      bool kit_server_running =
          i > 0 && WIFEXITED(started) && WEXITSTATUS(started) == 2;
      ASSERT_TRUE(started == 0 || kit_server_running)
          << start << " " << started;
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
  // The kits' servers are left to the ctest run of the shards, whose last
  // step stops them once every shard is done with them.
  void TearDown() override {
    std::vector<std::string> servers = Servers();
    if (std::getenv("GTEST_TOTAL_SHARDS") != nullptr) servers.resize(1);
    for (const std::string& server : servers) {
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

  std::unique_ptr<TempDir> runtime_;
  std::unique_ptr<TempDir> prefix_;
  std::unique_ptr<TempDir> locales_;
};

}  // namespace

// Each executable's tests are named as the list of targets names it.
INSTANTIATE_TEST_SUITE_P(
    Executables, WindowsExeTest, ::testing::ValuesIn(kTargets),
    [](const ::testing::TestParamInfo<Target>& executable) {
      return executable.param.name;
    });

void PrintTo(const Target& target, std::ostream* out) {
  *out << target.exe;
}

const Target& TargetNamed(std::string_view name) {
  for (const Target& target : kTargets) {
    if (target.name == name) return target;
  }
  std::cerr << "no Windows executable named " << name << "\n";
  std::abort();
}

std::vector<std::string> Locale(const std::string& name) {
  return {"LOCPATH=" + g_locales, "LC_ALL=" + name};
}

ChildResult RunInWine(const Target& target, const ChildOptions& options) {
  ChildResult result = RunChild(target.wine, options);
  bool ended_as_the_program_ends =
      result.exit_code == 0 || result.exit_code == 1;
  if (target.wine != kWine && !ended_as_the_program_ends && !result.timed_out &&
      result.out.empty()) {
    std::cout << "note: Wine failed inside QEMU (exit code " << result.exit_code
              << ", signal " << result.signal
              << "); run again: " << options.arguments.back() << "\n"
              << result.err;
    result = RunChild(target.wine, options);
  }
  return result;
}

ChildResult RunExe(const Target& target, const std::string& input, Stream in,
                   Stream out, const std::string& exe,
                   const std::vector<std::string>& environment) {
  ChildOptions options;
  options.input = input;
  options.in = in;
  options.out = out;
  options.arguments = {exe.empty() ? target.exe : exe};
  options.environment = environment;
  options.timeout_seconds = 60;
  return RunInWine(target, options);
}

std::string CopyOfExe(const Target& target, const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::string exe = folder + "/classify.exe";
  std::filesystem::copy_file(target.exe, exe);
  return exe;
}

std::string DivisionMessageOf(const Target& target, const std::string& exe,
                              const std::vector<std::string>& environment) {
  ChildResult result = RunExe(target, "1 2 0\n\n", Stream::kPipe, Stream::kPipe,
                              exe, environment);
  EXPECT_EQ(result.exit_code, 1) << exe << result.err;
  std::size_t start = result.err.find(".\r\n");
  if (start == std::string::npos) return result.err;
  start += 3;
  return result.err.substr(start, result.err.find('\r', start) - start);
}

std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

}  // namespace classify::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new classify::test::WineEnvironment);
  return RUN_ALL_TESTS();
}
