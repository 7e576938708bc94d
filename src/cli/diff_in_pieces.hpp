#pragma once

#include <cstddef>

#include "cli/diff_output.hpp"
#include "cli/hunk_writer.hpp"
#include "cli/line_pairing.hpp"
#include "cli/unified_diff.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::cli {

// The windows a helper looks at a piece's lines through: smaller than a walk's, which keeps the
// pieces in hand small. The thread that writes walks between the pieces through windows of
// the same size, so that every line is looked at alike (see WriteLines).
inline constexpr std::size_t kPieceWindowSize = std::size_t{64} * 1024;

// Cuts both files into pieces (see SeamFinder) that the plan's helpers pair and write apart
// (see PieceHunks), and replays them in order into `writer`, a few pieces in hand at once.
// Returns the seam from which the rest is still to be paired, by this thread: the start when no
// helper starts, where a Ctrl-Z or the menu file's last line lies ahead or the rewrite does not
// match. Throws std::system_error for a failed read or write.
Seam WriteHunksInPieces(const DiffSide& menu_file, const DiffSide& rewrite,
                        const rewrite::pieces::PiecePlan& plan, bool colour,
                        HunkWriter<DiffOutput>& writer);

}  // namespace zormel::cli
