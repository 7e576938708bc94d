#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "files/text_reader.hpp"

namespace zormel::rewrite::pieces {

// The bytes read for each piece. Every piece is handed from thread to thread several times,
// each hand-over a wake-up at worst: at 192 KiB they cost little beside the piece's lines, and
// the pieces in hand stay near 6 MiB, which leaves a run room in a small address space.
inline constexpr std::size_t kPieceSize = files::kReadBufferSize / 4 * 3;

// How a pass over a menu file is shared out: the helper threads that work on its pieces (none:
// the pass reads the file line by line itself) and the bytes read for each piece.
struct PiecePlan {
  std::size_t threads = 0;
  std::size_t piece_size = kPieceSize;
  // Pieces in hand at once: one for each helper, the one being written, the one being read, and
  // two more that let a helper the system holds up fall behind without stopping the others.
  std::size_t window() const { return threads + 4; }
};

// Helpers for a regular file large enough that they pay, one fewer than the processors this
// program may run on (the writing thread needs one of its own); none for any other file, and
// none on fewer than four processors, where they cost more than they give back.
PiecePlan PlanFor(const struct stat& menu_file);

// As PlanFor, for --diff: its helpers pair and write pieces while one thread writes them out
// and another cuts them, and pay up to six helpers wherever the processors are there for them.
PiecePlan PlanForDiff(const struct stat& menu_file);

// The processors this program may run on beside the most helpers a plan gives and the writing
// thread: those left for cutting the pieces ahead (see PieceSource) and reading them ahead (see
// PieceReads). Helpers beyond them would take the others' time.
std::size_t ProcessorsLeftToReadAhead();

}  // namespace zormel::rewrite::pieces
