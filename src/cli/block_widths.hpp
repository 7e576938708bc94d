#pragma once

#include <vector>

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

  // Every width: a menu that pass 1 measures, whose entry a rewrite may have set to any width.
  static BlockWidths Any();
  // Only 0: a menu after the first "#" line, which pass 1 never reaches.
  static BlockWidths Zero();

  // Keeps the widths that lie in one of `allowed`.
  void Keep(const std::vector<Range>& allowed);
  bool empty() const { return ranges_.empty(); }

 private:
  explicit BlockWidths(Range range) : ranges_{range} {}

  std::vector<Range> ranges_;
};

}  // namespace zormel::cli
