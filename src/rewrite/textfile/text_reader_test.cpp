/*
 * Checks how TextReader cuts a file's bytes into lines, using real files in a temporary directory.
 * The tests for line ends, buffer edges and the length limit go through one helper that reads to
 * the end of the text. The last test drives the reader by hand, because the helper stops before
 * the error it looks for.
 */
#include "rewrite/textfile/text_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "support/temp_dir.hpp"

namespace zormel::rewrite::textfile {
namespace {

std::vector<std::string> ReadAll(const std::string& bytes) {
  const testing::TempDir dir;
  dir.Write("TEXT", bytes);
  // The bare name finds the file just written only while the temporary directory is the current
  // one, so dir has to exist before this open.
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEndOfFile()) {
    reader.ReadTextLine(line);
    lines.push_back(line);
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, LineEndsAndEndOfText) {
  // Two NUL bytes still give one empty line, as AtEndOfFile stops only at the file's end or a
  // Ctrl-Z. The literal before "after" is split because the hex escape would otherwise take in the
  // "a".
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"last line without an end", {"last line without an end"}},
      {"a\r\n\x1A", {"a"}},
      {"a\r\nb\x1A" "hidden\r\n", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"cr\ronly\r", {"cr", "only"}},
      {"unix\nlines\n", {"unix", "lines"}},
      {"mixed\r\nends\nhere\r", {"mixed", "ends", "here"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {std::string("nul\0led\r\n", 9), {"nulled"}},
      {std::string("\0\0", 2), {""}},
      {"tab\tand \x01\x1B\x7F\xFE stay\r\n", {"tab\tand \x01\x1B\x7F\xFE stay"}},
      {"", {}},
      {"\x1A" "after", {}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(ReadAll(bytes), lines) << ::testing::PrintToString(bytes);
  }
}

TEST(TextReader, LinesCrossBufferBoundaries) {
  // A CR at the very end of one buffer and its LF at the start of the next make one line end.
  const std::string filler_line(98, 'f');
  std::string bytes;
  Lines expected;
  while (bytes.size() + 100 < kReadBufferSize) {
    bytes += filler_line + "\r\n";
    expected.push_back(filler_line);
  }
  // With a buffer of 262,144 bytes the loop stops at 262,100, so this line gets 43 characters and
  // its CR falls on the buffer's last byte, index 262,143.
  const std::string last(kReadBufferSize - 1 - bytes.size(), 'x');
  bytes += last + "\r\nnext\r\n";
  expected.push_back(last);
  expected.push_back("next");
  EXPECT_EQ(ReadAll(bytes), expected);

  const std::string long_line(300, 'y');
  EXPECT_EQ(ReadAll(long_line + "\r\n"), Lines{long_line});
}

TEST(TextReader, LongestLineIsTakenAndOneMoreIsError5) {
  const std::string longest(kMaxTextLength, 'L');
  EXPECT_EQ(ReadAll(longest + "\r\n"), Lines{longest});
  // Dropped NUL bytes do not count.
  EXPECT_EQ(ReadAll(longest + std::string(3, '\0') + "\r\n"), Lines{longest});
  try {
    // One character over the limit; the failure leaves through ReadAll, so no lines come back.
    ReadAll(longest + "L\r\n");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
}

TEST(TextReader, ReadingPastTheEndIsError62) {
  const testing::TempDir dir;
  dir.Write("TEXT", "only\x1A");
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  std::string line;
  reader.ReadTextLine(line);
  // The Ctrl-Z that ended the unfinished line must still count as the end here.
  EXPECT_TRUE(reader.AtEndOfFile());
  try {
    reader.ReadTextLine(line);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kInputPastEndOfFile);
  }
}

}  // namespace
}  // namespace zormel::rewrite::textfile
