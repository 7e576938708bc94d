#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/failure.hpp"
#include "files/line_kinds.hpp"
#include "files/line_marks.hpp"
#include "rewrite/pieces/piece.hpp"

namespace zormel::rewrite::pieces {

// Reads the lines of a piece exactly as the text reader reads them from the file: a line ends at
// CR, CR LF or LF; a Ctrl-Z ends the text; byte 0 is dropped; error 5 for a line longer than
// 32,767 characters, raised before the read failure at a kReadFailure end would be. The line
// ends are found 64 bytes at a time (files::LineMarks).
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

  // After Next raised error 5 for a line too long: passes over the rest of that line, so that
  // reading goes on with the next, as the text reader's PassOverlongLine does. False, at the
  // line's start still, when the piece ends before the line does at the end of its text, which
  // the cutter may have put behind a line too long (see PieceCutter): the rest of the line is in
  // the file. The failed read for a line whose end lies beyond it.
  bool PassOverlongLine();

  // Passes over the lines from here on that are plain: each ends in CR LF within the piece, holds
  // no NUL or Ctrl-Z and no more characters than a line may have, and does not begin with one of
  // `kinds`. Their bytes as they stand, line ends included, which are what copying them line by
  // line makes; adds their number to `count`. Stops at the first other line, which Next reads.
  std::string_view PassPlainLines(const files::LineKinds& kinds, int& count);

  // Where the next line starts.
  std::size_t position() const { return position_; }
  // A Ctrl-Z has ended the text.
  bool ended() const { return ended_; }

 private:
  // The first byte at or after `from` that ends a line or needs a second look (CR, LF, NUL or
  // Ctrl-Z); size_ when there is none.
  std::size_t NextMark(std::size_t from) {
    std::size_t block = from & ~(files::kMarkBlockSize - 1);
    std::uint64_t marks = block == marks_block_ ? marks_ : MarksOfBlock(block);
    marks &= ~std::uint64_t{0} << (from - block);
    while (marks == 0) {
      block += files::kMarkBlockSize;
      if (block >= size_) return size_;
      marks = MarksOfBlock(block);
    }
    marks_block_ = block;
    marks_ = marks;
    return block + static_cast<std::size_t>(std::countr_zero(marks));
  }
  std::uint64_t MarksOfBlock(std::size_t block) const;
  std::string_view OddLine();
  // Past a CR at `at`: behind its LF when one follows.
  void PassCarriageReturn(std::size_t at);

  const Piece& piece_;
  const char* data_;
  std::size_t size_;
  std::size_t position_;
  bool ended_ = false;
  std::string spill_;
  // The marks of the block looked at last, those before the last mark taken cleared.
  std::size_t marks_block_ = SIZE_MAX;
  std::uint64_t marks_ = 0;
};

// Whether `failure` is the error 5 that Next, or the text reader, raises for a line too long.
inline bool IsLineTooLong(const dos::Failure& failure) {
  return !failure.refusal() && failure.error_number() == dos::ErrorNumber::kIllegalFunctionCall;
}

}  // namespace zormel::rewrite::pieces
