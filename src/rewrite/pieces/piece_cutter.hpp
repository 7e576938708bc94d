#pragma once

#include <cstddef>
#include <vector>

#include "files/text_reader.hpp"
#include "rewrite/pieces/piece.hpp"
#include "rewrite/pieces/piece_reads.hpp"

namespace zormel::rewrite::pieces {

// Cuts the bytes of a menu file into pieces at seams (see SeamOf), reading `piece_size` bytes
// at a time as the text reader would (see PieceReads). A line longer than a piece is carried into
// the next piece whole; the carried NULs are dropped once it grows long, so that no piece outgrows
// a piece and the longest line by much.
class PieceCutter {
 public:
  PieceCutter(files::TextReader& reader, std::size_t piece_size);

  // Fills `piece` with the next piece; false once the text has been handed out whole. A failed
  // read ends the last piece (kReadFailure) and is kept in it.
  bool Next(Piece& piece);

 private:
  // True when the line that has no end yet ends the text whatever follows: a Ctrl-Z in it, or
  // more characters than a line may have.
  bool LineEndsTheText() const;
  // Where the search for a seam starts among the first `filled` bytes of the piece.
  static std::size_t Unsearched(const Piece& piece, std::size_t filled);
  void Compact(Piece& piece, std::size_t& filled);

  const std::size_t piece_size_;
  PieceReads reads_;
  std::vector<char> carry_;
  // Where the carried bytes start in the file, and the bytes read so far.
  std::size_t carry_offset_ = 0;
  std::size_t bytes_read_ = 0;
  bool after_carriage_return_ = false;
  bool done_ = false;
  // Of the bytes that await a line end.
  std::size_t characters_ = 0;
  bool end_of_text_ = false;
};

}  // namespace zormel::rewrite::pieces
