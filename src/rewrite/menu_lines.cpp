#include "rewrite/menu_lines.hpp"

#include <algorithm>
#include <cstddef>

#include "dos/text_ops.hpp"

namespace zormel::rewrite {

using dos::RemoveBlanks;

namespace {

constexpr int kTitleWidth = 70;
constexpr int kExplanationWidth = 50;
// Selections get a blank on either side while their block and the blanks fit in this.
constexpr int kSelectionLimit = 50;

}  // namespace

bool FormatCallFor(std::string_view line, const MenuTable& menus, int& menu_index,
                   FormatCall& call) {
  if (line.empty()) return false;
  // Set field by field: a copy of the whole call, built aside, was read back before its parts
  // had reached memory, a stall in every formatted line.
  const auto set = [&](std::string_view text, int width, LineMode mode, int limit) {
    call.kind = line.substr(0, 1);
    call.text = text;
    call.width = width;
    call.mode = mode;
    call.limit = limit;
  };
  switch (line.front()) {
    case '%':
      ++menu_index;
      set(RemoveBlanks(line.substr(1)), kTitleWidth, LineMode::kCentre, kTitleWidth);
      return true;
    case '?':
      set(RemoveBlanks(line.substr(1)), kExplanationWidth, LineMode::kCentre, kExplanationWidth);
      return true;
    case '*': {
      const std::string_view text = RemoveBlanks(line.substr(1));
      // After the first "#" line pass 1 measured nothing; a block is never narrower than its
      // own text, so no selection loses any of it.
      const int width = std::max(menus.WidthAt(menu_index), static_cast<int>(text.size()));
      set(text, width, LineMode::kBlock, kSelectionLimit);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zormel::rewrite
