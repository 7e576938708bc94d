#pragma once

#include <cstddef>
#include <string_view>

namespace zormel::rewrite::pieces {

inline constexpr std::size_t kNoSeam = std::string_view::npos;

// Where a piece of `bytes` may end: right behind the last CR or LF at or after `from`, kNoSeam
// when there is none. The piece behind it starts at a line start, except that a LF at its start
// belongs to a CR that ends this piece; see Piece::after_carriage_return.
std::size_t SeamOf(std::string_view bytes, std::size_t from = 0);

}  // namespace zormel::rewrite::pieces
