// The form in which a Windows program opens a path of any length.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/long_path.h"

namespace classify::platform {
namespace {

// The form of path as the program opens it, made in a buffer with the room
// for a prefix before it, as the program makes it.
std::u16string OpenedAs(const std::u16string& path) {
  std::u16string buffer(kLongPathPrefixRoom, u'#');
  buffer += path;
  buffer += u'\0';
  char16_t* start =
      LongPathForm(buffer.data() + kLongPathPrefixRoom, path.size());
  return {start,
          path.size() + static_cast<std::size_t>(buffer.data() +
                                                 kLongPathPrefixRoom - start)};
}

TEST(LongPathTest, FullPathsFromMaxPathOnTakeThePrefixThatLiftsTheLimit) {
  // A path of exactly n letters: the folder names fill it up.
  auto drive = [](std::size_t n) {
    return u"C:\\" + std::u16string(n - 9, u'd') + u"\\a.txt";
  };
  auto share = [](std::size_t n) {
    return u"\\\\server\\share\\" + std::u16string(n - 21, u's') + u"\\a.txt";
  };
  const std::u16string relative = std::u16string(300, u'r') + u"\\a.txt";
  // No prefix takes a path without its drive, nor one relative to the
  // current folder, however long: each is opened as it is.
  const std::u16string rooted = u"\\" + relative;
  const std::u16string one_letter_folder = u"a\\" + relative;
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string opened;
  };
  const Case cases[] = {
      {"a short drive path", u"C:\\bin\\a.txt", u"C:\\bin\\a.txt"},
      {"a drive path of 259 letters", drive(259), drive(259)},
      {"a drive path of 260 letters", drive(260), u"\\\\?\\" + drive(260)},
      {"a long drive path", drive(400), u"\\\\?\\" + drive(400)},
      {"a short share", u"\\\\server\\share\\a.txt",
       u"\\\\server\\share\\a.txt"},
      {"a share of 259 letters", share(259), share(259)},
      {"a share of 260 letters", share(260),
       u"\\\\?\\UNC\\" + share(260).substr(2)},
      {"a long path already prefixed", u"\\\\?\\" + drive(400),
       u"\\\\?\\" + drive(400)},
      {"a long share already prefixed", u"\\\\?\\UNC\\" + share(400).substr(2),
       u"\\\\?\\UNC\\" + share(400).substr(2)},
      {"a long relative path", relative, relative},
      {"a long path from the current drive's root", rooted, rooted},
      {"a long path under a one-letter folder", one_letter_folder,
       one_letter_folder},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(OpenedAs(c.path) == c.opened) << c.name;
  }
  EXPECT_EQ(drive(260).size(), 260U);
  EXPECT_EQ(share(260).size(), 260U);
}

}  // namespace
}  // namespace classify::platform
