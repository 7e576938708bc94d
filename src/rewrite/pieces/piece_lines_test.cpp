// Passing over plain lines gives what reading them one by one gives, and stops at every line that
// needs a look of its own: one of the kinds, a NUL, a Ctrl-Z, a lone CR or LF, an overlong line,
// or a line end the piece does not hold.
#include "rewrite/pieces/piece_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"

namespace zormel::rewrite::pieces {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using std::string_literals::operator""s;

struct Read {
  std::string copied;  // the plain lines, CR LF and all
  std::vector<std::string> looked_at;
  std::optional<ErrorNumber> failure;
  bool operator==(const Read&) const = default;
};

// The bytes of a piece, and behind its end a LF that belongs to the next piece's part of the
// file, where a CR that ends the piece may not look.
Piece PieceOf(std::string_view bytes, PieceEnd end) {
  Piece piece;
  piece.bytes.assign(bytes.begin(), bytes.end());
  piece.bytes.push_back('\n');
  piece.size = bytes.size();
  piece.end = end;
  if (end == PieceEnd::kReadFailure) {
    piece.read_failure = std::make_exception_ptr(Failure(ErrorNumber::kDeviceIoError));
  }
  return piece;
}

constexpr files::LineKinds kKinds("%*?");

// Every line one by one: a line of the kinds or with anything odd is looked at, the others
// copied.
Read OneByOne(const Piece& piece) {
  Read read;
  PieceLines lines(piece);
  try {
    while (!lines.AtEnd()) {
      const std::size_t start = lines.position();
      const std::string_view line = lines.Next();
      const std::string_view raw = piece.text().substr(start, lines.position() - start);
      const bool plain = !line.empty() ? !kKinds.Has(line.front()) : true;
      if (plain && raw == std::string(line) + "\r\n") {
        read.copied += raw;
      } else {
        read.looked_at.emplace_back(line);
      }
    }
  } catch (const Failure& failure) {
    read.failure = failure.error_number();
  }
  return read;
}

Read PassingPlainLines(const Piece& piece, int& passed) {
  Read read;
  PieceLines lines(piece);
  try {
    while (!lines.AtEnd()) {
      read.copied += lines.PassPlainLines(kKinds, passed);
      if (lines.AtEnd()) break;
      read.looked_at.emplace_back(lines.Next());
    }
  } catch (const Failure& failure) {
    read.failure = failure.error_number();
  }
  return read;
}

TEST(PieceLines, PassingPlainLinesReadsAsOneByOne) {
  const std::string longest(dos::kMaxTextLength, 'l');
  const std::vector<std::string> texts = {
      "CD \\\r\nrun\r\n\r\n*a\r\n%T\r\n?x\r\nafter\r\n",
      "a\r\nb\0c\r\nd\re\nf\r\n\x1A"
      "behind\r\n"s,
      longest + "\r\n" + longest + "x\r\nnever\r\n",
      "a\r\nends in a CR\r",
      "a\r\nno line end",
      "",
  };
  for (const std::string& text : texts) {
    // Every cut, so that each line in turn is the one whose end the piece does not hold.
    for (std::size_t size = 0; size <= text.size(); size += text.size() > 1000 ? 997 : 1) {
      for (const PieceEnd end : {PieceEnd::kSeam, PieceEnd::kEndOfText, PieceEnd::kReadFailure}) {
        const Piece piece = PieceOf(std::string_view(text).substr(0, size), end);
        int passed = 0;
        const Read read = PassingPlainLines(piece, passed);
        EXPECT_EQ(read, OneByOne(piece))
            << "piece of " << size << " of " << text.size() << ", end " << static_cast<int>(end);
        EXPECT_EQ(passed, std::count(read.copied.begin(), read.copied.end(), '\n'));
      }
    }
  }
}

// A line too long is passed over to where the text reader would end it; a piece that ends before
// it does at the end of its text says so, one that ends in a failed read fails.
TEST(PieceLines, PassingOverALineTooLongGoesOnWhereTheReaderWould) {
  const std::string too_long(dos::kMaxTextLength + 1, 'l');
  const std::string with_nuls = "*" + std::string(40000, '\0') + too_long;
  struct Case {
    std::string text;
    PieceEnd end;
    std::vector<std::string> lines;  // "TOO LONG" for each passed over, "CUT" where the piece ends
    std::optional<ErrorNumber> failure = std::nullopt;
  };
  const Case cases[] = {
      {too_long + "\r\nnext\r\n", PieceEnd::kSeam, {"TOO LONG", "next"}},
      {too_long + "\rnext\n", PieceEnd::kSeam, {"TOO LONG", "next"}},
      {too_long + "\nnext\r", PieceEnd::kSeam, {"TOO LONG", "next"}},
      {with_nuls + "\0\0\r\nnext\r\n"s, PieceEnd::kSeam, {"TOO LONG", "next"}},
      {too_long + "\x1A"
                  "behind\r\n",
       PieceEnd::kSeam,
       {"TOO LONG"}},
      {too_long + "\r", PieceEnd::kSeam, {"TOO LONG"}},
      {"first\r\n" + too_long, PieceEnd::kEndOfText, {"first", "CUT"}},
      {"first\r\n" + too_long, PieceEnd::kReadFailure, {"first"}, ErrorNumber::kDeviceIoError},
      {too_long + "\r", PieceEnd::kReadFailure, {}, ErrorNumber::kDeviceIoError},
  };
  for (const Case& c : cases) {
    const Piece piece = PieceOf(c.text, c.end);
    PieceLines lines(piece);
    std::vector<std::string> read;
    std::optional<ErrorNumber> failure;
    try {
      while (!lines.AtEnd()) {
        try {
          read.emplace_back(lines.Next());
        } catch (const Failure& too_long_line) {
          if (!IsLineTooLong(too_long_line)) throw;
          const bool passed = lines.PassOverlongLine();
          read.emplace_back(passed ? "TOO LONG" : "CUT");
          if (!passed) break;
        }
      }
    } catch (const Failure& read_failure) {
      failure = read_failure.error_number();
    }
    EXPECT_EQ(read, c.lines) << c.text.size() << " bytes, end " << static_cast<int>(c.end);
    EXPECT_EQ(failure, c.failure) << c.text.size() << " bytes, end " << static_cast<int>(c.end);
  }
}

}  // namespace
}  // namespace zormel::rewrite::pieces
