#include "cli/block_widths.hpp"

#include <algorithm>
#include <limits>

namespace zormel::cli {

BlockWidths BlockWidths::Any() { return BlockWidths({0, std::numeric_limits<int>::max()}); }

BlockWidths BlockWidths::Zero() { return BlockWidths({0, 0}); }

void BlockWidths::Keep(std::span<const Range> allowed) {
  std::array<Range, kMostAllowed> kept{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    for (const Range& other : allowed) {
      const Range both{std::max(ranges_[i].lowest, other.lowest),
                       std::min(ranges_[i].highest, other.highest)};
      // Two allowed ranges are two single widths, so each kept piece is one of them or lies in
      // the one allowed range: the pieces never outnumber the larger of the two counts.
      if (both.lowest <= both.highest && count < kept.size()) kept[count++] = both;
    }
  }
  ranges_ = kept;
  count_ = count;
}

}  // namespace zormel::cli
