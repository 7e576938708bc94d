/*
 * Hands out a piece's lines by jumping from one marked byte to the next instead of testing each
 * character in turn. Next settles the usual line itself and leaves the rest to OddLine, which
 * starts again from the same position_. Error 5 for a long line is raised before position_ moves,
 * and PassOverlongLine relies on that to begin at the line's start. A stored read failure comes
 * out only where the bytes run out, after the lines before it.
 */
#include "rewrite/pieces/piece_lines.hpp"

#include <cstring>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/line_marks.hpp"
#include "files/plain_lines.hpp"

namespace zormel::rewrite::pieces {

using dos::ErrorNumber;
using dos::Failure;
using dos::kMaxTextLength;
using files::kCarriageReturn;
using files::kEndOfText;
using files::kLineFeed;
using files::kMarkBlockSize;

PieceLines::PieceLines(const Piece& piece, std::size_t from)
    : piece_(piece), data_(piece.bytes.data()), size_(piece.size), position_(from) {
  // The CR at the end of the piece before has already ended its line, so this LF is the second
  // half of that line end; read as text it would give an extra empty line.
  if (from == 0 && piece.after_carriage_return && size_ > 0 && data_[0] == kLineFeed) {
    position_ = 1;
  }
}

bool PieceLines::AtEnd() {
  if (ended_) return true;
  if (position_ >= size_) {
    if (piece_.end == PieceEnd::kReadFailure) std::rethrow_exception(piece_.read_failure);
    return true;
  }
  if (data_[position_] == kEndOfText) ended_ = true;
  return ended_;
}

std::string_view PieceLines::Next() {
  if (AtEnd()) throw Failure(ErrorNumber::kInputPastEndOfFile);
  // Most lines hold no NUL and end in LF, or in CR before the piece's last byte.
  const std::size_t start = position_;
  const std::size_t end = NextMark(start);
  if (end < size_ && end - start <= static_cast<std::size_t>(kMaxTextLength)) {
    if (data_[end] == kLineFeed) {
      position_ = end + 1;
      return {data_ + start, end - start};
    }
    if (data_[end] == kCarriageReturn && end + 1 < size_) {
      PassCarriageReturn(end);
      return {data_ + start, end - start};
    }
  }
  return OddLine();
}

std::string_view PieceLines::PassPlainLines(const files::LineKinds& kinds, int& count) {
  const std::size_t begin = position_;
  // Behind a Ctrl-Z the bytes are no longer text, so the result is empty.
  if (!ended_) {
    files::PassPlainLines(data_, position_, size_, kinds, count,
                          [this] { return NextMark(position_); });
  }
  return {data_ + begin, position_ - begin};
}

bool PieceLines::PassOverlongLine() {
  for (std::size_t from = position_;;) {
    const std::size_t end = NextMark(from);
    if (end == size_) {
      if (piece_.end == PieceEnd::kReadFailure) std::rethrow_exception(piece_.read_failure);
      return false;
    }
    switch (data_[end]) {
      case kEndOfText:
        ended_ = true;
        position_ = end + 1;
        return true;
      case kLineFeed:
        position_ = end + 1;
        return true;
      case kCarriageReturn:
        PassCarriageReturn(end);
        return true;
      default:  // a NUL
        from = end + 1;
        break;
    }
  }
}

std::uint64_t PieceLines::MarksOfBlock(std::size_t block) const {
  if (size_ - block >= kMarkBlockSize) return files::LineMarks(data_ + block);
  // The piece's last block: its bytes alone, no mark behind its end.
  char last[kMarkBlockSize] = {};
  std::memcpy(last, data_ + block, size_ - block);
  // The zeros that fill up the copy would count as NULs, hence the mask: 10 bytes left keep bits 0
  // to 9. A search that starts at size_ can leave 0 bytes, and the mask is then 0.
  return files::LineMarks(last) & ((std::uint64_t{1} << (size_ - block)) - 1);
}

void PieceLines::PassCarriageReturn(std::size_t at) {
  position_ = at + 1;
  if (position_ < size_) {
    if (data_[position_] == kLineFeed) ++position_;
  } else if (piece_.end == PieceEnd::kReadFailure) {
    // Whether a LF follows is for the read that failed to tell.
    std::rethrow_exception(piece_.read_failure);
  }
}

// Joins the runs between NULs in spill_, or gives a view into the piece when it met none. For b,
// NUL, c, CR the first round stores "b" and moves `from` behind the NUL; the second appends "c"
// and returns "bc".
std::string_view PieceLines::OddLine() {
  spill_.clear();
  bool spilled = false;
  std::size_t from = position_;
  const auto line_until = [&](std::size_t end) -> std::string_view {
    if (!spilled) return {data_ + from, end - from};
    spill_.append(data_ + from, end - from);
    return spill_;
  };
  for (;;) {
    const std::size_t end = NextMark(from);
    // Tested ahead of the piece's end, so that error 5 comes before a read failure, and over all
    // runs together: 20,000 characters, a NUL and 12,768 more make 32,768, one too many.
    if (spill_.size() + (end - from) > static_cast<std::size_t>(kMaxTextLength)) {
      throw Failure(ErrorNumber::kIllegalFunctionCall);
    }
    if (end == size_) {
      if (piece_.end == PieceEnd::kReadFailure) std::rethrow_exception(piece_.read_failure);
      position_ = end;  // the end of the text ends the last line
      return line_until(end);
    }
    switch (data_[end]) {
      case kEndOfText:
        ended_ = true;
        position_ = end + 1;
        return line_until(end);
      case kLineFeed:
        position_ = end + 1;
        return line_until(end);
      case kCarriageReturn:
        PassCarriageReturn(end);
        return line_until(end);
      default:
        // A NUL: dropped, the line goes on behind it.
        spill_.append(data_ + from, end - from);
        spilled = true;
        from = end + 1;
        break;
    }
  }
}

}  // namespace zormel::rewrite::pieces
