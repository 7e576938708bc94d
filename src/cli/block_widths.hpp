#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace zormel::cli {

// The block widths a menu's table entry may hold, given the selections read so far: each tidy
// selection allows one width, or every width up to its own length where the formatter takes the
// longer of the two; the menu is tidy while some width is left.
class BlockWidths {
 public:
  struct Range {
    int lowest;
    int highest;
  };
  // A selection line allows at most two ranges, one for each form of its block (with the outer
  // blanks or without); two only when both are single widths.
  static constexpr std::size_t kMostAllowed = 2;

  // Every width: a menu that pass 1 measures, whose entry a rewrite may have set to any width.
  static BlockWidths Any();
  // Only 0: a menu after the first "#" line, which pass 1 never reaches.
  static BlockWidths Zero();

  // Keeps the widths that lie in one of `allowed` (at most kMostAllowed of them).
  void Keep(std::span<const Range> allowed);
  // Keeps the widths that `other` holds as well.
  void Keep(const BlockWidths& other) { Keep({other.ranges_.data(), other.count_}); }
  bool empty() const { return count_ == 0; }

 private:
  explicit BlockWidths(Range range) : ranges_{range}, count_(1) {}

  // One range, or single widths only once two single widths were allowed: never more than two
  // pieces.
  std::array<Range, kMostAllowed> ranges_{};
  std::size_t count_ = 0;
};

}  // namespace zormel::cli
