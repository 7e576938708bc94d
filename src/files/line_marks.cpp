/*
 * Turns a block of kMarkBlockSize bytes into a 64-bit mask whose bit i is set when byte i is a
 * carriage return, a line feed, a NUL or kEndOfText. Routines of different vector widths compute
 * the same mask, and detail::chosen_mark_block points to the one in use. It starts at a routine
 * that looks up the processor's widest width, stores the matching routine and runs it, so later
 * calls through the pointer go straight there. ChooseMarkWidth stores another choice.
 */
#include "files/line_marks.hpp"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORMEL_X86_MARKS 1
#endif

namespace zormel::files {
namespace {

std::uint64_t MarkPortably(const char* block) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < kMarkBlockSize; ++i) {
    const char c = block[i];
    if (c == kCarriageReturn || c == kLineFeed || c == 0 || c == kEndOfText) {
      // A carriage return at offset 5 and a line feed at 6 give 0x60. The one must be 64 bits
      // wide, since shifting an int past bit 31 would be undefined.
      marks |= std::uint64_t{1} << i;
    }
  }
  return marks;
}

#if defined(ZORMEL_X86_MARKS)

// The target attribute allows these instructions here whatever the build's flags, so the processor
// must be known to have them before the call.
__attribute__((target("sse2"))) std::uint64_t MarkWithSse2(const char* block) {
  const __m128i carriage_return = _mm_set1_epi8(kCarriageReturn);
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  const __m128i nul = _mm_setzero_si128();
  const __m128i end_of_text = _mm_set1_epi8(kEndOfText);
  std::uint64_t marks = 0;
  for (std::size_t part = 0; part < kMarkBlockSize / 16; ++part) {
    // An unaligned load: the block may start at any address.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, end_of_text)));
    // Byte 3 of part 2 lands on bit 35.
    marks |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
  }
  return marks;
}

__attribute__((target("avx2"))) std::uint64_t MarkWithAvx2(const char* block) {
  const __m256i carriage_return = _mm256_set1_epi8(kCarriageReturn);
  const __m256i line_feed = _mm256_set1_epi8(kLineFeed);
  const __m256i nul = _mm256_setzero_si256();
  const __m256i end_of_text = _mm256_set1_epi8(kEndOfText);
  std::uint64_t marks = 0;
  for (std::size_t part = 0; part < kMarkBlockSize / 32; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part));
    const __m256i hits = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriage_return),
                        _mm256_cmpeq_epi8(bytes, line_feed)),
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, end_of_text)));
    // The cast stops sign extension: a hit on byte 31 makes the int negative, and widened as it is
    // it would set bits 32 to 63 too.
    marks |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))} << (32 * part);
  }
  return marks;
}

// Loads 64 bytes in one go, so it matches the others only while kMarkBlockSize is 64.
__attribute__((target("avx512f,avx512bw"))) std::uint64_t MarkWithAvx512(const char* block) {
  const __m512i bytes = _mm512_loadu_si512(block);
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kCarriageReturn)) |
         _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kLineFeed)) |
         _mm512_cmpeq_epi8_mask(bytes, _mm512_setzero_si512()) |
         _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kEndOfText));
}

#endif

struct ProcessorWidths {
  std::array<MarkWidth, 4> widths{};
  std::size_t count = 0;
};

ProcessorWidths FindProcessorWidths() {
  ProcessorWidths found;
  // Portable comes first, so the list is never empty; wider ones follow in rising order, since
  // MarkWithTheWidest takes the last.
  found.widths[found.count++] = MarkWidth::kPortable;
#if defined(ZORMEL_X86_MARKS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) found.widths[found.count++] = MarkWidth::kSse2;
  if (__builtin_cpu_supports("avx2")) found.widths[found.count++] = MarkWidth::kAvx2;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    found.widths[found.count++] = MarkWidth::kAvx512;
  }
#endif
  return found;
}

// The static lives until the program ends, which keeps the span from MarkWidthsOfThisProcessor
// valid.
const ProcessorWidths& ProcessorWidthsOnce() {
  static const ProcessorWidths kWidths = FindProcessorWidths();
  return kWidths;
}

// The first marks of a run find the widest width, which every later one uses.
std::uint64_t MarkWithTheWidest(const char* block) {
  const MarkBlock widest = MarkBlockOf(MarkWidthsOfThisProcessor().back());
  // Relaxed is enough: the pointer leads to code and publishes no other data.
  detail::chosen_mark_block.store(widest, std::memory_order_relaxed);
  return widest(block);
}

}  // namespace

namespace detail {
// Set without any code run at start: nothing depends on the order static objects are made in.
constinit std::atomic<MarkBlock> chosen_mark_block{MarkWithTheWidest};
}  // namespace detail

// A width this build has no routine for falls back to the portable one.
MarkBlock MarkBlockOf(MarkWidth width) {
  switch (width) {
#if defined(ZORMEL_X86_MARKS)
    case MarkWidth::kSse2:
      return MarkWithSse2;
    case MarkWidth::kAvx2:
      return MarkWithAvx2;
    case MarkWidth::kAvx512:
      return MarkWithAvx512;
#endif
    default:
      return MarkPortably;
  }
}

std::span<const MarkWidth> MarkWidthsOfThisProcessor() {
  const ProcessorWidths& found = ProcessorWidthsOnce();
  return {found.widths.data(), found.count};
}

void ChooseMarkWidth(MarkWidth width) {
  detail::chosen_mark_block.store(MarkBlockOf(width), std::memory_order_relaxed);
}

}  // namespace zormel::files
