#include "files/text_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using dos::kMaxTextLength;

std::vector<std::string> ReadAll(const std::string& bytes) {
  const testing::TempDir dir;
  dir.Write("TEXT", bytes);
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  std::vector<std::string> lines;
  while (!reader.AtEndOfFile()) lines.emplace_back(reader.ReadTextLine());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, LineEndsAndEndOfText) {
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"last line without an end", {"last line without an end"}},
      {"a\r\n\x1A", {"a"}},
      {"a\r\nb\x1A"
       "hidden\r\n",
       {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"cr\ronly\r", {"cr", "only"}},
      {"unix\nlines\n", {"unix", "lines"}},
      {"mixed\r\nends\nhere\r", {"mixed", "ends", "here"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {std::string("nul\0led\r\n", 9), {"nulled"}},
      {std::string("\0\0", 2), {""}},
      {"tab\tand \x01\x1B\x7F\xFE stay\r\n", {"tab\tand \x01\x1B\x7F\xFE stay"}},
      {"", {}},
      {"\x1A"
       "after",
       {}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(ReadAll(bytes), lines) << ::testing::PrintToString(bytes);
  }
}

// Lines of filler, LF-ended, that stop `offset` bytes before the end of the first buffer, so
// that what follows them straddles the boundary.
std::pair<std::string, Lines> FilledUpTo(std::size_t offset) {
  std::pair<std::string, Lines> filled;
  while (filled.first.size() + 200 + offset <= kReadBufferSize) {
    filled.second.emplace_back(99, 'f');
    filled.first += filled.second.back() + "\n";
  }
  filled.second.emplace_back(kReadBufferSize - offset - filled.first.size() - 1, 'g');
  filled.first += filled.second.back() + "\n";
  return filled;
}

// The lines read after the filler, so that a failure shows only them.
Lines AfterFiller(const Lines& all, std::size_t filler_lines) {
  return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(filler_lines, all.size())),
               all.end());
}

TEST(TextReader, LinesCrossBufferBoundaries) {
  struct Case {
    const char* what;
    std::size_t offset;  // bytes of the first buffer left for the tail
    std::string tail;
    Lines lines;
  };
  const std::string long_line(300, 'y');
  const Case cases[] = {
      {"CR last in the buffer, LF first in the next", 3, "ab\r\nnext\r\n", {"ab", "next"}},
      {"CR last in the buffer, no LF after it", 3, "ab\rnext", {"ab", "next"}},
      {"CR last in the file", 3, "ab\r", {"ab"}},
      {"a line across the boundary", 10, long_line + "\r\n", {long_line}},
      {"a NUL at the boundary", 3, std::string("ab\0cd\r\n", 7), {"abcd"}},
      {"NULs on both sides", 2, std::string("a\0\0b\0\r\n", 7), {"ab"}},
      {"Ctrl-Z after the boundary",
       2,
       "ab\x1A"
       "hidden",
       {"ab"}},
  };
  for (const auto& c : cases) {
    const auto [filler, filler_lines] = FilledUpTo(c.offset);
    ASSERT_EQ(filler.size(), kReadBufferSize - c.offset);
    const Lines all = ReadAll(filler + c.tail);
    EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(filler_lines.size())),
              filler_lines)
        << c.what;
    EXPECT_EQ(AfterFiller(all, filler_lines.size()), c.lines) << c.what;
  }
}

// Lines are looked at in blocks of 64 bytes: every odd byte and line end is read the same at
// every place of a block, on both sides of a block's end and of the next one.
TEST(TextReader, LineEndsAndOddBytesAtEveryPlaceOfABlock) {
  struct Case {
    std::string bytes;  // after the first line's text
    Lines rest;         // the lines after the first one
  };
  const Case cases[] = {
      {"\r\ntail\r\n", {"tail"}},
      {"\rtail\r\n", {"tail"}},
      {"\ntail\n", {"tail"}},
      {"\r\r\ntail", {"", "tail"}},
      {"\n\rtail", {"", "tail"}},
      {std::string("\0tail\r\n", 7), {}},
      {std::string("\r\0\ntail", 7), {"", "tail"}},
      {"\x1A\r\nhidden\r\n", {}},
      {"\r\n\x1Ahidden", {}},
  };
  for (std::size_t length = 0; length <= 2 * kMarkBlockSize + 2; ++length) {
    const std::string first(length, 'a');
    for (const auto& c : cases) {
      Lines expected = {first};
      if (c.bytes[0] == '\0') expected = {first + "tail"};
      // A Ctrl-Z at the very start ends the text before any line.
      if (c.bytes[0] == '\x1A' && length == 0) expected = {};
      expected.insert(expected.end(), c.rest.begin(), c.rest.end());
      EXPECT_EQ(ReadAll(first + c.bytes), expected)
          << length << " bytes, then " << ::testing::PrintToString(c.bytes);
    }
  }
}

// A text with its lines and, at the end of every buffer, another odd place: from the second
// buffer on the next buffer is read ahead while the one before is looked at.
class TextOfManyBuffers {
 public:
  // Filler lines up to `offset` bytes, so that what comes next starts there.
  void FillUpTo(std::size_t offset) {
    while (text.size() + 101 < offset) Add(std::string(99, 'f') + "\n", {std::string(99, 'f')});
    const std::string last(offset - text.size() - 1, 'g');
    Add(last + "\n", {last});
  }
  void Add(const std::string& bytes, const Lines& lines_in_them) {
    text += bytes;
    lines.insert(lines.end(), lines_in_them.begin(), lines_in_them.end());
  }

  std::string text;
  Lines lines;
};

TEST(TextReader, ReadsAheadAcrossManyBuffers) {
  TextOfManyBuffers many;
  many.FillUpTo(kReadBufferSize - 2);
  many.Add("a\r\nb\r\n", {"a", "b"});  // the CR last in the first buffer
  many.FillUpTo(2 * kReadBufferSize - 2);
  many.Add("c\r\nd\r\n", {"c", "d"});  // and in the second
  many.FillUpTo(3 * kReadBufferSize - 1);
  many.Add(std::string("\0e\0\r\n", 5), {"e"});  // NULs on both sides of the third end
  many.FillUpTo(4 * kReadBufferSize - 100);
  const std::string across(300, 'h');
  many.Add(across + "\r", {across});  // a line across the fourth end, ended by a CR alone
  many.FillUpTo(5 * kReadBufferSize);
  many.Add(
      "last\x1A"
      "hidden\r\n",
      {"last"});
  EXPECT_TRUE(ReadAll(many.text) == many.lines) << "the lines differ from those written";
}

TEST(TextReader, LongestLineIsTakenAndOneMoreIsError5) {
  const std::string longest(kMaxTextLength, 'L');
  EXPECT_EQ(ReadAll(longest + "\r\n"), Lines{longest});
  // Dropped NUL bytes do not count.
  EXPECT_EQ(ReadAll(longest + std::string(3, '\0') + "\r\n"), Lines{longest});
  // Nor does it matter where the buffer ends.
  const auto [filler, filler_lines] = FilledUpTo(100);
  EXPECT_EQ(AfterFiller(ReadAll(filler + longest + "\r\n"), filler_lines.size()), Lines{longest});
  try {
    ReadAll(longest + "L\r\n");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
}

// Every line, an over-long one as "<long>" and passed over, with the number the reader gives it.
Lines ReadPassingOverlongLines(const std::string& bytes) {
  const testing::TempDir dir;
  dir.Write("TEXT", bytes);
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  Lines lines;
  while (!reader.AtEndOfFile()) {
    try {
      lines.emplace_back(reader.ReadTextLine());
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
      reader.PassOverlongLine();
      lines.emplace_back("<long>");
    }
    EXPECT_EQ(reader.lines_read(), static_cast<int>(lines.size()));
  }
  return lines;
}

TEST(TextReader, AnOverlongLineIsPassedOverToItsEnd) {
  const std::string longer(kMaxTextLength + 1, 'L');
  // Long enough to fill more than one buffer.
  const std::string across(kReadBufferSize + 1000, 'A');
  const auto [filler, filler_lines] = FilledUpTo(100);
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF", longer + "\r\nnext\r\n", {"<long>", "next"}},
      {"LF", longer + "\nnext", {"<long>", "next"}},
      {"CR", longer + "\r\nnext\rlast", {"<long>", "next", "last"}},
      {"CR then an empty line", longer + "\r\r\nnext", {"<long>", "", "next"}},
      {"the file's end", "first\r\n" + longer, {"first", "<long>"}},
      {"Ctrl-Z", longer + "\x1Ahidden\r\n", {"<long>"}},
      {"NULs in it", longer + std::string("\0\0tail\r\nnext", 12), {"<long>", "next"}},
      {"across buffers", across + "\r\nnext\r\n", {"<long>", "next"}},
      {"two in a row", longer + "\n" + longer + "\r\n", {"<long>", "<long>"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPassingOverlongLines(c.bytes), c.lines) << c.what;
  }
  // The CR that ends it last in the buffer, its LF first in the next.
  const std::string to_boundary(kReadBufferSize - 1, 'B');
  EXPECT_EQ(ReadPassingOverlongLines(to_boundary + "\r\nnext"), (Lines{"<long>", "next"}));
  EXPECT_EQ(
      AfterFiller(ReadPassingOverlongLines(filler + longer + "\r\nnext"), filler_lines.size()),
      (Lines{"<long>", "next"}));
}

TEST(TextReader, ReadingPastTheEndIsError62) {
  const testing::TempDir dir;
  dir.Write("TEXT", "only\x1A");
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  EXPECT_EQ(reader.ReadTextLine(), "only");
  EXPECT_TRUE(reader.AtEndOfFile());
  try {
    reader.ReadTextLine();
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kInputPastEndOfFile);
  }
}

}  // namespace
}  // namespace zormel::files
