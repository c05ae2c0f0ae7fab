// What the documents tell users, checked against the code it describes, so
// that no copy drifts from its source: the messages file's keys and texts
// (the code's table), the I/O codes a read or a write can report on Linux
// (the backend's errno mapping), and the version (the build's).
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "child_process.h"
#include "errno_table.h"
#include "failure/message_file.h"
#include "platform/error_codes.h"
#include "platform/linux/error_from_errno.h"

namespace classify::test {
namespace {

const std::string kSourceDir = CLASSIFY_SOURCE_DIR;

std::string Source(const std::string& path) {
  return ReadFile(kSourceDir + "/" + path);
}

// The lines from the one that holds `first` up to the next that holds `end`.
std::string Section(const std::string& text, const std::string& first,
                    const std::string& end) {
  std::size_t start = text.find(first);
  if (start == std::string::npos) return "";
  return text.substr(start, text.find(end, start) - start);
}

// A manual page's words as they read: "\-" is a hyphen.
std::string Unescaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The keys of a manual page's list, each on a ".B key" line, and the text
// on the line after it.
std::map<std::string, std::string> ManualKeys(const std::string& list) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(Unescaped(list));
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch key;
    if (!std::regex_match(line, key, std::regex(R"(\.B ([a-z-]+))"))) continue;
    std::string text;
    std::getline(lines, text);
    keys[key[1]] = text;
  }
  return keys;
}

TEST(FactsTest, TheManualPageAndTheZipsReadmeNameEveryMessageKey) {
  std::map<std::string, std::string> manual = ManualKeys(
      Section(Source("doc/classify.1"), "The keys, and the texts", ".RE"));
  std::string zip_readme = Source("packaging/README-windows.txt");
  std::set<std::string> in_code;
  for (const MessageRow& row : kMessageTable) {
    in_code.insert(row.name);
    // The manual gives the program's own text, then what it stands for.
    ASSERT_TRUE(manual.count(row.name) == 1) << row.name;
    EXPECT_EQ(manual[row.name].rfind(row.text, 0), 0U)
        << row.name << ": " << manual[row.name];
    EXPECT_NE(zip_readme.find(row.name), std::string::npos) << row.name;
  }
  std::set<std::string> in_manual;
  for (const auto& [key, text] : manual) in_manual.insert(key);
  EXPECT_EQ(in_manual, in_code);
}

// The codes a manual page lists as ".TP", ".B code" pairs.
std::set<ErrorCode> ManualCodes(const std::string& list) {
  std::set<ErrorCode> codes;
  std::regex code(R"(\.TP\n\.B (\d+)\n)");
  for (std::sregex_iterator at(list.begin(), list.end(), code), end; at != end;
       ++at) {
    codes.insert(static_cast<ErrorCode>(std::stoul((*at)[1])));
  }
  return codes;
}

TEST(FactsTest, TheManualPageListsEveryCodeAReadOrAWriteCanReport) {
  // Every code the backend maps an errno to, but those only an open gives
  // (of the messages file, whose failures are never reported); a write that
  // takes nothing; and the program's own codes for the standard streams and
  // a malformed number.
  std::set<ErrorCode> reported = {kWriteFault, kIoInputNotAvailable,
                                  kIoOutputNotAvailable, kIoInvalidNumber};
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.error == ENOENT || row.error == EMFILE || row.error == ENFILE) {
      continue;
    }
    reported.insert(platform::ErrorFromErrno(row.error));
  }
  EXPECT_EQ(
      ManualCodes(Section(Source("doc/classify.1"), "I/O failures carry a code",
                          ".SH EXIT STATUS")),
      reported);
}

// The newest release: the changelog's newest dated entry, with its date.
struct Release {
  std::string version;
  std::string year, month, day;
};
Release NewestRelease() {
  std::smatch newest;
  std::string changelog = Source("CHANGELOG.md");
  if (!std::regex_search(
          changelog, newest,
          std::regex(R"(## \[(\d+\.\d+\.\d+)\] - (\d{4})-(\d\d)-(\d\d))"))) {
    return {};
  }
  return {newest[1], newest[2], newest[3], newest[4]};
}

// A version's numbers, in order of weight.
std::array<int, 3> Numbers(const std::string& version) {
  std::array<int, 3> numbers{};
  std::istringstream in(version);
  char dot = 0;
  in >> numbers[0] >> dot >> numbers[1] >> dot >> numbers[2];
  return numbers;
}

TEST(FactsTest, TheBuildIsTheNewestReleaseOrADevelopmentVersionAfterIt) {
  const Release release = NewestRelease();
  ASSERT_FALSE(release.version.empty()) << "no dated entry in CHANGELOG.md";
  const std::string version = CLASSIFY_VERSION;
  const std::string changelog = Source("CHANGELOG.md");
  const std::string debian = Source("packaging/changelog");
  const std::string development = "~dev";
  if (version.ends_with(development)) {
    // A commit after the release: a later version, not yet released.
    EXPECT_GT(Numbers(version), Numbers(release.version)) << version;
    EXPECT_EQ(changelog.find("## [Unreleased]"), changelog.find("## ["));
    EXPECT_EQ(debian.rfind("classify (" + version + ") UNRELEASED;", 0), 0U)
        << debian;
    return;
  }
  EXPECT_EQ(version, release.version);
  EXPECT_EQ(debian.rfind("classify (" + version + ") unstable;", 0), 0U)
      << debian;
  // Dated the same day: the Debian one gives it as "Tue, 15 Dec 2026" or
  // "Sun, 03 Jan 2027".
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::regex date(", 0?" + std::to_string(std::stoi(release.day)) + " " +
                  months[std::stoi(release.month) - 1] + " " + release.year +
                  " ");
  std::size_t trailer = debian.find("\n -- ");
  std::string signed_off =
      debian.substr(trailer, debian.find('\n', trailer + 1) - trailer);
  EXPECT_TRUE(std::regex_search(signed_off, date))
      << release.year << "-" << release.month << "-" << release.day << " in"
      << signed_off;
}

TEST(FactsTest, EveryVersionShownIsTheNewestRelease) {
  // "classify 1.0.0", "classify_1.0.0_amd64.deb", "classify-1.0.0-...": the
  // files a user can have today, whichever commit is built. The changelog's
  // older entries name their own.
  const std::string release = NewestRelease().version;
  ASSERT_FALSE(release.empty());
  std::string changelog = Source("CHANGELOG.md");
  std::size_t newest = changelog.find("## [" + release + "]");
  const std::map<std::string, std::string> texts = {
      {"README.md", Source("README.md")},
      {"doc/classify.1", Source("doc/classify.1")},
      {"doc/releasing.md", Source("doc/releasing.md")},
      {"doc/development.md", Source("doc/development.md")},
      {"bench/README.md", Source("bench/README.md")},
      {"CHANGELOG.md, to the newest release's entry",
       changelog.substr(0, changelog.find("\n## [", newest + 1))},
  };
  const std::regex shown(R"(classify[ _-](\d+\.\d+\.\d+))");
  for (const auto& [path, text] : texts) {
    for (std::sregex_iterator at(text.begin(), text.end(), shown), end;
         at != end; ++at) {
      EXPECT_EQ((*at)[1], release) << path << ": " << at->str();
    }
  }
}

}  // namespace
}  // namespace classify::test
