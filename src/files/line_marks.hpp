#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zormel::files {

// The bytes that end a line, and the one that ends the text.
inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr char kEndOfText = 26;  // Ctrl-Z

// Lines are looked at in blocks of this many bytes, one bit of a mark word per byte.
inline constexpr std::size_t kMarkBlockSize = 64;

// The vector instructions a block is marked with; every one gives the same marks.
enum class MarkWidth {
  kPortable,  // one byte at a time, on any processor
  kSse2,      // 16 bytes at a time
  kAvx2,      // 32
  kAvx512,    // all 64 at once
};

// The marks of a block of kMarkBlockSize bytes at any address: bit i is set when block[i] ends
// a line or needs a second look: CR, LF, NUL (dropped) or Ctrl-Z (the end of the text). Every
// other byte is plain text.
using MarkBlock = std::uint64_t (*)(const char* block);

MarkBlock MarkBlockOf(MarkWidth width);

// The widths this processor runs, the portable one first and the widest last.
std::span<const MarkWidth> MarkWidthsOfThisProcessor();

namespace detail {
extern std::atomic<MarkBlock> chosen_mark_block;
}  // namespace detail

// The marks of a block, made with the widest width this processor runs unless another was
// chosen.
inline std::uint64_t LineMarks(const char* block) {
  return detail::chosen_mark_block.load(std::memory_order_relaxed)(block);
}

// Makes every later LineMarks use `width`, one of MarkWidthsOfThisProcessor(), so that each can
// be held against the others. Not for use while another thread marks lines.
void ChooseMarkWidth(MarkWidth width);

}  // namespace zormel::files
