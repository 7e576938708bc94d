#pragma once

#include <cstddef>

namespace zormel::rewrite::pieces {

inline constexpr char kEndOfText = 26;  // Ctrl-Z
inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;

// The position of the first byte at or after `from` that ends a line or needs a second look: CR,
// LF, NUL (dropped) or Ctrl-Z (the end of the text); `size` when there is none.
std::size_t FindLineMark(const char* data, std::size_t from, std::size_t size);

}  // namespace zormel::rewrite::pieces
