#include "cli/unified_diff.hpp"

#include "cli/diff_in_pieces.hpp"
#include "cli/diff_output.hpp"
#include "cli/file_window.hpp"
#include "cli/hunk_writer.hpp"

namespace zormel::cli {

bool WriteUnifiedDiff(const DiffSide& menu_file, const DiffSide& rewrite, HunkSpool& spool,
                      bool colour, int out_fd, const rewrite::pieces::PiecePlan& plan) {
  // With pieces, this thread's windows read little more than the lines around each seam.
  const std::size_t window_size = plan.threads > 0 ? kPieceWindowSize : FileWindow::kDefaultSize;
  FileWindow before(menu_file.fd, menu_file.what, window_size);
  FileWindow after(rewrite.fd, rewrite.what, window_size);
  DiffOutput out(out_fd, spool, colour);
  out.FileHeaders(menu_file.label, rewrite.label);
  // The file headers wait in the output's buffer until the first hunk follows them.
  HunkWriter<DiffOutput> writer(before, after, out);
  const Seam rest =
      plan.threads > 0 ? WriteHunksInPieces(menu_file, rewrite, plan, colour, writer) : Seam{};
  writer.Walk(rest);
  writer.EndHunk();
  if (!writer.any_hunk()) return false;
  out.Flush();
  return true;
}

}  // namespace zormel::cli
