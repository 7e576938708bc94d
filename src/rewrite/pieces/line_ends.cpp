/*
 * Scans for the next line mark in blocks of 16 bytes where SSE2 is there, then byte by byte; both
 * loops must look for the same four values.
 */
#include "rewrite/pieces/line_ends.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zormel::rewrite::pieces {
namespace {

bool IsLineMark(char c) {
  return c == kCarriageReturn || c == kLineFeed || c == 0 || c == kEndOfText;
}

}  // namespace

std::size_t FindLineMark(const char* data, std::size_t from, std::size_t size) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i carriage_return = _mm_set1_epi8(kCarriageReturn);
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  const __m128i nul = _mm_setzero_si128();
  const __m128i end_of_text = _mm_set1_epi8(kEndOfText);
  // Only whole blocks are loaded: from 0 with size 20, bytes 16 to 19 are left to the last loop.
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, end_of_text)));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0) {
      // Bit k stands for byte k, so the lowest set bit is the first mark: mask 8 at 32 gives 35.
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  while (at < size && !IsLineMark(data[at])) ++at;
  return at;
}

}  // namespace zormel::rewrite::pieces
