#include "rewrite/pieces/piece_cutter.hpp"

#include <algorithm>
#include <exception>
#include <string_view>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/line_marks.hpp"
#include "rewrite/pieces/seams.hpp"

namespace zormel::rewrite::pieces {

using files::kCarriageReturn;
using files::kEndOfText;

namespace {

// A carried line is compacted once it holds this many bytes: room for the longest line and as
// many NULs.
constexpr std::size_t kCompactAt = 2 * (static_cast<std::size_t>(dos::kMaxTextLength) + 1);

}  // namespace

PieceCutter::PieceCutter(files::TextReader& reader, std::size_t piece_size)
    : piece_size_(std::max<std::size_t>(piece_size, 1)), reads_(reader, piece_size_) {}

bool PieceCutter::LineEndsTheText() const {
  return end_of_text_ || characters_ > static_cast<std::size_t>(dos::kMaxTextLength);
}

std::size_t PieceCutter::Unsearched(const Piece& piece, std::size_t filled) {
  // Only a CR held back at the end can end a line before the bytes just read.
  return filled > 0 && piece.bytes[filled - 1] == kCarriageReturn ? filled - 1 : filled;
}

void PieceCutter::Compact(Piece& piece, std::size_t& filled) {
  // The first byte stays: a NUL there keeps a CR before the piece from pairing with a LF.
  const auto end = std::remove(piece.bytes.begin() + 1,
                               piece.bytes.begin() + static_cast<std::ptrdiff_t>(filled), '\0');
  filled = static_cast<std::size_t>(end - piece.bytes.begin());
}

bool PieceCutter::Next(Piece& piece) {
  if (done_) return false;
  piece.after_carriage_return = after_carriage_return_;
  piece.offset = carry_offset_;
  piece.read_failure = nullptr;
  std::size_t filled = carry_.size();
  piece.bytes.resize(filled + piece_size_);
  std::copy(carry_.begin(), carry_.end(), piece.bytes.begin());
  const auto finish = [&](PieceEnd end) {
    piece.size = filled;
    piece.end = end;
    done_ = true;
    return true;
  };
  for (;;) {
    if (piece.bytes.size() < filled + piece_size_) piece.bytes.resize(filled + piece_size_);
    std::size_t count = 0;
    try {
      count = reads_.Read(piece.bytes.data() + filled);
    } catch (const dos::Failure&) {
      piece.read_failure = std::current_exception();
      return finish(PieceEnd::kReadFailure);
    }
    if (count == 0) return finish(PieceEnd::kEndOfText);
    bytes_read_ += count;
    const std::string_view bytes(piece.bytes.data(), filled + count);
    // Whether a CR read last ends its line or fails with the next read, as the reader's line
    // would, is for the next read to tell: no piece ends behind it before then.
    const std::size_t held_back = bytes.back() == kCarriageReturn ? 1 : 0;
    const std::size_t seam =
        SeamOf(bytes.substr(0, bytes.size() - held_back), Unsearched(piece, filled));
    if (seam != kNoSeam) {
      carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(seam), bytes.end());
      // The bytes behind a seam all come from the last read, which no compacting has touched.
      carry_offset_ = bytes_read_ - carry_.size();
      characters_ = static_cast<std::size_t>(
          std::count_if(carry_.begin(), carry_.end(), [](char c) { return c != '\0'; }));
      end_of_text_ = std::find(carry_.begin(), carry_.end(), kEndOfText) != carry_.end();
      after_carriage_return_ = bytes[seam - 1] == kCarriageReturn;
      piece.size = seam;
      piece.end = PieceEnd::kSeam;
      return true;
    }
    for (const char c : bytes.substr(filled, count - held_back)) {
      characters_ += c != '\0' ? 1 : 0;
      end_of_text_ = end_of_text_ || c == kEndOfText;
    }
    filled += count;
    // The reader stops reading there too: it fails or ends in this line.
    if (LineEndsTheText()) return finish(PieceEnd::kEndOfText);
    if (filled >= kCompactAt) Compact(piece, filled);
  }
}

}  // namespace zormel::rewrite::pieces
