#include "failure/module_path.h"

#include "platform/platform.h"

namespace classify {

std::string_view FileNamePart(std::string_view path,
                              platform::CodePage code_page) {
  bool double_byte = code_page == platform::CodePage::kAnsi;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(path[i]);
    if (double_byte && platform::IsLeadByte(byte) && i + 1 < path.size()) {
      ++i;  // a separator byte that ends a two-byte character does not count
    } else if (path[i] == platform::PathSeparator()) {
      start = i + 1;
    }
  }
  path.remove_prefix(start);
  return path;
}

}  // namespace classify
