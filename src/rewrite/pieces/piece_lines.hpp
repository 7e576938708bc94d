#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rewrite/pieces/piece.hpp"

namespace zormel::rewrite::pieces {

// Reads the lines of a piece exactly as the text reader reads them from the file: a line ends at
// CR, CR LF or LF; a Ctrl-Z ends the text; byte 0 is dropped; error 5 for a line longer than
// 32,767 characters, raised before the read failure at a kReadFailure end would be.
class PieceLines {
 public:
  // The lines from `from`, a line start of the piece (0, or a position() it gave).
  explicit PieceLines(const Piece& piece, std::size_t from = 0);

  // True when no line is left in the piece: its end, or a Ctrl-Z next. Raises the failed read
  // when the piece ends there.
  bool AtEnd();

  // The next line, without its line end; valid until the next call. Error 5 for an overlong
  // line; the failed read for a line whose end lies beyond it.
  std::string_view Next();

  // Where the next line starts.
  std::size_t position() const { return position_; }
  // A Ctrl-Z has ended the text.
  bool ended() const { return ended_; }

 private:
  std::string_view OddLine();
  // Past a CR at `at`: behind its LF when one follows.
  void PassCarriageReturn(std::size_t at);

  const Piece& piece_;
  const char* data_;
  std::size_t size_;
  std::size_t position_;
  bool ended_ = false;
  std::string spill_;
};

}  // namespace zormel::rewrite::pieces
