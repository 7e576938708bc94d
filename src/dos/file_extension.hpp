#pragma once

#include <string_view>
#include <utility>

namespace zormel::dos {

// A file name's stem and its extension, split at the last dot. A name without a dot, or whose
// only dot leads it (".profile"), is all stem with an empty extension.
inline std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace zormel::dos
