#pragma once

#include <cstddef>
#include <exception>
#include <string_view>
#include <vector>

namespace zormel::rewrite::pieces {

// How the bytes of a piece end.
enum class PieceEnd {
  // Right behind a line end (CR or LF); the next piece holds the rest of the file.
  kSeam,
  // At the end of the text: the file's end, or a point the reader never needs to go past.
  kEndOfText,
  // Where a read of the file failed: a line that needs a byte beyond fails with that read.
  kReadFailure,
};

// The room a piece's bytes are given at first beyond the piece's size: enough for the start of a
// line carried into it from the piece before, unless that line is long.
inline constexpr std::size_t kCarriedLineRoom = 4096;

// A part of a menu file's bytes that starts at the start of a line.
struct Piece {
  std::vector<char> bytes;
  std::size_t size = 0;
  // Where its first byte stands in the file, counted from where the cutter began to read.
  std::size_t offset = 0;
  PieceEnd end = PieceEnd::kSeam;
  // The byte before the piece was a CR: a LF at its start completes that line end.
  bool after_carriage_return = false;
  // The failed read, for kReadFailure.
  std::exception_ptr read_failure;

  std::string_view text() const { return {bytes.data(), size}; }
};

}  // namespace zormel::rewrite::pieces
