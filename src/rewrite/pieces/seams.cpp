/*
 * Searches backwards, so that a piece takes in as many whole lines as it can.
 */
#include "rewrite/pieces/seams.hpp"

#include "files/line_marks.hpp"

namespace zormel::rewrite::pieces {

using files::kCarriageReturn;
using files::kLineFeed;

std::size_t SeamOf(std::string_view bytes, std::size_t from) {
  // Counting one past the byte keeps the unsigned index from wrapping.
  for (std::size_t at = bytes.size(); at > from; --at) {
    const char c = bytes[at - 1];
    if (c == kLineFeed || c == kCarriageReturn) return at;
  }
  return kNoSeam;
}

}  // namespace zormel::rewrite::pieces
