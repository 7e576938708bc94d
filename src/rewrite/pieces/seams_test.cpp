#include "rewrite/pieces/seams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "files/text_reader.hpp"
#include "rewrite/pieces/piece_lines.hpp"
#include "rewrite/pieces/piece_source.hpp"
#include "support/temp_dir.hpp"

namespace zormel::rewrite::pieces {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using files::TextReader;
using files::UniqueFd;

// The lines a text gives, and the failure that ended them, if any.
struct Lines {
  std::vector<std::string> lines;
  std::optional<ErrorNumber> failure;
  bool operator==(const Lines&) const = default;
};

Lines LineByLine(const std::string& bytes) {
  const testing::TempDir dir;
  dir.Write("TEXT", bytes);
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  Lines read;
  try {
    while (!reader.AtEndOfFile()) read.lines.emplace_back(reader.ReadTextLine());
  } catch (const Failure& failure) {
    read.failure = failure.error_number();
  }
  return read;
}

// Adds the lines of a piece; false once the text has ended in it.
bool AddLines(const Piece& piece, Lines& read) {
  PieceLines lines(piece);
  try {
    while (!lines.AtEnd()) read.lines.emplace_back(lines.Next());
  } catch (const Failure& failure) {
    read.failure = failure.error_number();
    return false;
  }
  return !lines.ended();
}

// The lines of the pieces, and whether each piece's offset says where it stands in the file: its
// bytes are the file's from there to where the next piece stands, but for the NULs dropped of a
// line carried long.
Lines InPieces(const std::string& bytes, std::size_t piece_size, bool& offsets_hold) {
  const testing::TempDir dir;
  dir.Write("TEXT", bytes);
  TextReader reader(UniqueFd(::open("TEXT", O_RDONLY)));
  PieceSource source(reader, piece_size);
  const auto without_nuls = [](std::string_view text) {
    std::string kept(text);
    std::erase(kept, '\0');
    return kept;
  };
  Lines read;
  Piece piece;
  std::size_t offset = 0;
  std::string before;
  offsets_hold = true;
  bool more = true;
  while (more && source.Next(piece)) {
    if (piece.offset < offset || piece.offset > bytes.size()) {
      offsets_hold = false;
      break;
    }
    offsets_hold = offsets_hold && without_nuls(std::string_view(bytes).substr(
                                       offset, piece.offset - offset)) == before;
    offset = piece.offset;
    before = without_nuls(piece.text());
    more = AddLines(piece, read);
  }
  // The last piece holds the start of the rest.
  offsets_hold =
      offsets_hold && without_nuls(std::string_view(bytes).substr(offset)).starts_with(before);
  return read;
}

Piece PieceOf(std::string_view bytes, PieceEnd end, bool after_carriage_return) {
  Piece piece;
  piece.bytes.assign(bytes.begin(), bytes.end());
  piece.size = bytes.size();
  piece.end = end;
  piece.after_carriage_return = after_carriage_return;
  return piece;
}

const std::string kBlock = std::string(
    "%Title\r\n*a\r\r\n\n?x\0y\r\n\0\r\0\n* b \n\r\r#c\r\r\n\n\r\n*\0\0d\re\nf\r\n\x1A"
    "behind\r\n",
    57);

TEST(Seams, EveryCutOfABlockGivesTheLinesOfTheWhole) {
  const Lines whole = LineByLine(kBlock);
  ASSERT_EQ(whole.lines.size(), 17U);
  int seams = 0;
  for (std::size_t cut = 0; cut <= kBlock.size(); ++cut) {
    const std::size_t seam = SeamOf(std::string_view(kBlock).substr(0, cut));
    if (seam == kNoSeam) continue;
    ++seams;
    const std::string_view bytes = kBlock;
    Lines read;
    if (AddLines(PieceOf(bytes.substr(0, seam), PieceEnd::kSeam, false), read)) {
      AddLines(PieceOf(bytes.substr(seam), PieceEnd::kEndOfText, bytes[seam - 1] == '\r'), read);
    }
    EXPECT_EQ(read, whole) << "cut at " << cut << ", seam at " << seam;
  }
  EXPECT_GT(seams, 50);
}

TEST(Seams, ASeamEndsAPieceRightBehindALineEnd) {
  EXPECT_EQ(SeamOf("abc"), kNoSeam);
  EXPECT_EQ(SeamOf("a\rb"), 2U);
  EXPECT_EQ(SeamOf("a\r\nb"), 3U);
  EXPECT_EQ(SeamOf("a\r"), 2U);
  EXPECT_EQ(SeamOf("a\nb\0", 2), kNoSeam);
}

// Pieces read a few bytes at a time, so that lines and CR LF pairs go across them; long lines
// are carried whole, NULs and all; each piece knows where it stands in the file.
TEST(PieceSource, PiecesOfAnySizeGiveTheLinesOfTheWhole) {
  const std::string long_line(dos::kMaxTextLength, 'w');
  std::string nuls_in_long_line;
  for (int i = 0; i < dos::kMaxTextLength; ++i) nuls_in_long_line += std::string("v\0\0", 3);
  const std::vector<std::string> texts = {
      kBlock,
      "",
      "no line end",
      std::string(5, '\0'),
      "a\r",
      "%" + long_line + "\r\n*b\r\n",
      "*" + long_line + "\n",
      "*" + nuls_in_long_line + "\r\n?after\r\n",
      "*" + long_line.substr(1) + "\r\n?after\r\n",
      // Compacted as it is carried, and not too long.
      nuls_in_long_line.substr(6) + "\r\n?after\r\n" + nuls_in_long_line.substr(6) + "\r\n",
      "?" + long_line + "x\r\n?never\r\n",
      "*" + long_line + "\x1A",
  };
  for (const std::string& text : texts) {
    const Lines whole = LineByLine(text);
    for (const std::size_t piece_size : {1, 2, 3, 5, 64, 4096, 70000}) {
      // Byte by byte only where it stays quick.
      if (piece_size < 64 && text.size() > 1000) continue;
      bool offsets_hold = false;
      EXPECT_EQ(InPieces(text, piece_size, offsets_hold), whole)
          << "piece size " << piece_size << ", text of " << text.size() << " bytes";
      EXPECT_TRUE(offsets_hold) << "piece size " << piece_size << ", text of " << text.size()
                                << " bytes";
    }
  }
}

}  // namespace
}  // namespace zormel::rewrite::pieces
