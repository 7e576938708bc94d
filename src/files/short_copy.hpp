#pragma once

#include <cstddef>
#include <cstring>

namespace zormel::files {

// Copies n bytes between buffers that do not overlap, as memcpy does, for the short parts of a
// line: moves of fixed sizes, which the compiler makes into a few loads and stores instead of a
// call. The last move of each size may overlap the one before it.
inline void CopyShort(char* out, const char* from, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, from + i, 16);
    std::memcpy(out + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
  }
}

}  // namespace zormel::files
