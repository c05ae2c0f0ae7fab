// The program's own file, as the Linux kernel names it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error_codes.h"

namespace classify::platform {

// The link to the program's file; absent without /proc (a chroot, a
// container), where the path the program was started by names it instead.
inline constexpr const char* kProgramLink = "/proc/self/exe";

// The file a link of kProgramLink names. The kernel adds " (deleted)" when
// the file was replaced while the program runs, as by an upgrade under a
// waiting program; the program's file is still the one of that name.
constexpr std::string_view FileOfProgramLink(std::string_view link) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.remove_suffix(kDeleted.size());
  return link;
}

// Copies path into a buffer of size bytes, zero-terminated, as the seam's
// ModuleFileName does: a path that does not fit is cut and says so.
inline ErrorCode CopyPath(std::string_view source, char* path,
                          std::uint32_t size, std::uint32_t* length) {
  if (size == 0) return kInsufficientBuffer;
  bool cut = source.size() > size - 1;
  if (cut) source.remove_suffix(source.size() - (size - 1));
  for (std::size_t i = 0; i < source.size(); ++i) path[i] = source[i];
  path[source.size()] = '\0';
  *length = static_cast<std::uint32_t>(source.size());
  return cut ? kInsufficientBuffer : kNoError;
}

}  // namespace classify::platform
