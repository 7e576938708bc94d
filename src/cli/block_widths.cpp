#include "cli/block_widths.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace zormel::cli {

BlockWidths BlockWidths::Any() { return BlockWidths({0, std::numeric_limits<int>::max()}); }

BlockWidths BlockWidths::Zero() { return BlockWidths({0, 0}); }

void BlockWidths::Keep(const std::vector<Range>& allowed) {
  std::vector<Range> kept;
  for (const Range& range : ranges_) {
    for (const Range& other : allowed) {
      const Range both{std::max(range.lowest, other.lowest),
                       std::min(range.highest, other.highest)};
      if (both.lowest <= both.highest) kept.push_back(both);
    }
  }
  ranges_ = std::move(kept);
}

}  // namespace zormel::cli
