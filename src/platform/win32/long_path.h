// The form in which Windows opens a full path of any length. From MAX_PATH
// letters on, the plain form fails; the \\?\ prefix (\\?\UNC\ for a share
// on a server) lifts the limit.
#pragma once

#include <algorithm>
#include <cstddef>

namespace classify::platform {

// MAX_PATH: the letters of a path, with its terminating zero, that the plain
// form takes.
inline constexpr std::size_t kPlainPathLimit = 260;

// The room a path needs before it for the longest prefix, \\?\UNC\.
inline constexpr std::size_t kLongPathPrefixRoom = 8;

// The form to open the zero-terminated path of `length` letters at path in:
// where it starts, with the prefix written into the room before it when it
// needs one. A relative path is left as it is: no prefix can lift its limit.
template <typename Char>
constexpr Char* LongPathForm(Char* path, std::size_t length) {
  constexpr Char kLong[] = {'\\', '\\', '?', '\\'};
  constexpr Char kLongUnc[] = {'\\', '\\', '?', '\\', 'U', 'N', 'C', '\\'};
  if (length < kPlainPathLimit || std::equal(kLong, kLong + 4, path)) {
    return path;
  }
  if (path[0] == '\\' && path[1] == '\\') {  // \\server\share\...
    path -= 6;  // its two backslashes become the prefix's last two letters
    std::copy_n(kLongUnc, 8, path);
  } else if (path[1] == ':') {  // C:\...
    path -= 4;
    std::copy_n(kLong, 4, path);
  }
  return path;
}

}  // namespace classify::platform
