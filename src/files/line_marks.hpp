#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zormel::files {

// Lines are looked at in blocks of this many bytes, one bit of a mark word per byte.
inline constexpr std::size_t kMarkBlockSize = 64;

// The bytes of a 64-byte block that end a line or need a second look: CR, LF, NUL (dropped)
// and Ctrl-Z (the end of the text). Bit i is set when block[i] is one of them; every other byte
// is plain text.
inline std::uint64_t LineMarks(const char* block) {
#if defined(__SSE2__)
  const __m128i carriage_return = _mm_set1_epi8(13);
  const __m128i line_feed = _mm_set1_epi8(10);
  const __m128i nul = _mm_setzero_si128();
  const __m128i end_of_text = _mm_set1_epi8(26);
  std::uint64_t marks = 0;
  for (std::size_t part = 0; part < kMarkBlockSize / 16; ++part) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, end_of_text)));
    marks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
             << (16 * part);
  }
  return marks;
#else
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < kMarkBlockSize; ++i) {
    const char c = block[i];
    if (c == 13 || c == 10 || c == 0 || c == 26) marks |= std::uint64_t{1} << i;
  }
  return marks;
#endif
}

}  // namespace zormel::files
