// Every width marks every byte value at every place of a block, at any address, as the
// portable one does.
#include "files/line_marks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace zormel::files {
namespace {

// Works the marks out byte by byte with no call into the code under test, so the portable width is
// held against it as well as the vector ones.
std::uint64_t ExpectedMarks(const char* block) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < kMarkBlockSize; ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    // The one is widened to 64 bits before the shift because i runs up to 63, past the width of an
    // int.
    if (c == '\r' || c == '\n' || c == 0 || c == 0x1A) marks |= std::uint64_t{1} << i;
  }
  return marks;
}

TEST(LineMarks, ThePortableWidthComesFirstAndTheWidestIsChosenAtFirst) {
  const std::span<const MarkWidth> widths = MarkWidthsOfThisProcessor();
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), MarkWidth::kPortable);
#if defined(__x86_64__)
  EXPECT_GE(widths.size(), 2U) << "every x86-64 processor has SSE2";
#endif
  std::array<char, kMarkBlockSize> text;
  text.fill('x');
  text[1] = '\r';
  text[2] = '\n';
  text[4] = '\0';
  text[5] = 0x1A;
  text[63] = '\r';
  // Bits 1, 2, 4 and 5 make 0b110110; the 'x' at 3 leaves a gap, and bit 63 shows that the last
  // byte counts.
  EXPECT_EQ(LineMarks(text.data()), 0b110110U | std::uint64_t{1} << 63);
  // Holds only while nothing earlier in the process has called ChooseMarkWidth.
  EXPECT_EQ(detail::chosen_mark_block.load(), MarkBlockOf(widths.back()));
}

TEST(LineMarks, EveryByteAtEveryPlaceIsMarkedAsThePortableWidthMarksIt) {
  for (const MarkWidth width : MarkWidthsOfThisProcessor()) {
    const MarkBlock mark = MarkBlockOf(width);
    for (std::size_t at = 0; at < kMarkBlockSize; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::array<char, kMarkBlockSize> block;
        // The filler has no mark, so the result is either zero or the single bit at `at`.
        block.fill('x');
        block[at] = static_cast<char>(value);
        ASSERT_EQ(mark(block.data()), ExpectedMarks(block.data()))
            << "width " << static_cast<int>(width) << ", byte " << value << " at " << at;
      }
    }
  }
}

TEST(LineMarks, BlocksAtAnyAddressFullOfMarksAreMarkedAlike) {
  std::mt19937 random(7);
  std::array<char, 4 * kMarkBlockSize> bytes;
  // '\x8D' is a carriage return with the top bit set, and must stay unmarked.
  constexpr std::array<char, 8> kSome = {'\r', '\n', 0, 0x1A, 'a', ' ', '%', '\x8D'};
  for (int round = 0; round < 200; ++round) {
    for (char& c : bytes) c = kSome[random() % kSome.size()];
    // The last offset is at most 127, so a block ends by byte 191 of the 256.
    for (std::size_t offset = 0; offset < 2 * kMarkBlockSize; offset += 1 + round % 7) {
      for (const MarkWidth width : MarkWidthsOfThisProcessor()) {
        ASSERT_EQ(MarkBlockOf(width)(bytes.data() + offset), ExpectedMarks(bytes.data() + offset))
            << "width " << static_cast<int>(width) << ", offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace zormel::files
