#pragma once

#include <cstddef>

#include "dos/text_ops.hpp"
#include "files/line_kinds.hpp"
#include "files/line_marks.hpp"

namespace zormel::files {

// Moves `position`, a line start in data[0, end), over the plain lines from there: each ends in
// CR LF before `end`, holds no NUL or Ctrl-Z and no more characters than a line may have, and
// does not begin with one of `kinds`. Adds their number to `count`. `next_mark()` gives the first
// byte at or after `position` that ends a line or needs a second look (see LineMarks), `end` when
// there is none.
template <typename NextMark>
void PassPlainLines(const char* data, std::size_t& position, std::size_t end,
                    const LineKinds& kinds, int& count, NextMark&& next_mark) {
  while (position < end && !kinds.Has(data[position])) {
    const std::size_t mark = next_mark();
    if (mark + 1 >= end || data[mark] != kCarriageReturn || data[mark + 1] != kLineFeed ||
        mark - position > static_cast<std::size_t>(dos::kMaxTextLength)) {
      return;
    }
    position = mark + 2;
    ++count;
  }
}

}  // namespace zormel::files
