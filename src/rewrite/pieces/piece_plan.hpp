#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "rewrite/textfile/text_reader.hpp"

namespace zormel::rewrite::pieces {

// How a pass over a menu file is shared out: the helper threads that work on its pieces (none:
// the pass reads the file line by line itself) and the bytes read for each piece.
struct PiecePlan {
  std::size_t threads = 0;
  std::size_t piece_size = textfile::kReadBufferSize;
  // Pieces read ahead of the one being written.
  std::size_t window() const { return 2 * threads + 2; }
};

// Helpers for a regular file large enough that they pay, as many as the processors this
// program may run on allow; none for any other file.
PiecePlan PlanFor(const struct stat& menu_file);

}  // namespace zormel::rewrite::pieces
