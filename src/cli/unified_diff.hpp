#pragma once

#include <string>

#include "cli/hunk_spool.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::cli {

// One file of a diff.
struct DiffSide {
  // Open for reading; read by positioned reads, its offset left as it is.
  int fd;
  // Names the file in the std::system_error of a failed read.
  std::string what;
  // Its header line's text (see HeaderLabel).
  std::string label;
};

// Writes what the rewrite changes in the menu file to `out_fd`, as `diff -u` writes it: lines
// split after each line feed, as patch splits them, so that CRs stay inside their lines and
// `patch --binary` turns the menu file into the rewrite byte for byte; hunks with three lines of
// context. Nothing when the two are the same. One walk over both files (see LinePairing), or,
// with the plan's helpers, a walk over pieces of them on several processors (see
// WriteHunksInPieces) that writes the same; a hunk kept in `spool` until its end when its header
// is not known before its lines; memory stays small whatever their size. Colours for a terminal
// when `colour` (see DiffOutput). Returns whether they differ; throws std::system_error for a
// failed read or write.
bool WriteUnifiedDiff(const DiffSide& menu_file, const DiffSide& rewrite, HunkSpool& spool,
                      bool colour, int out_fd, const rewrite::pieces::PiecePlan& plan);

}  // namespace zormel::cli
