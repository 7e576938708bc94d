#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diff_lines.hpp"
#include "cli/file_window.hpp"
#include "cli/hunk_writer.hpp"
#include "cli/line_pairing.hpp"

namespace zormel::cli {

// One piece's part of a diff, made on its own: the hunk text of its lines from its first change
// to its last, and, around it, what depends on the pieces before and after it: the unchanged
// lines at its ends, which may be context or not, and the hunks that may reach into its
// neighbours, whose headers only the whole can write. Replayed in order into the HunkWriter of
// the whole diff, the pieces write what one walk over both files would write, byte for byte.
// Its memory is that of the piece's lines, whatever the file's size.
class PieceHunks {
 public:
  // Pairs the piece between the seams `start` and `end` and writes its lines.
  void Make(FileWindow& before, FileWindow& after, const Seam& start, const Seam& end, bool colour);

  template <typename Output>
  void Replay(HunkWriter<Output>& writer) const;

  // What replaying does, a step at a time.
  struct Step {
    enum class Kind {
      kUnchanged,   // pair: an unchanged pair
      kGap,         // more unchanged pairs than join two changes lay between the last two
      kText,        // [begin, end) of the text: lines of a hunk, from a change on (see lines)
      kWriteAdded,  // the added lines of the change before go here
      kAdded,       // pair.after: added lines already counted, still to be written
      kEndHunk,     // the hunk that may have begun in an earlier piece ends
      kHunks,       // [begin, end) of the text: whole hunks, headers and all
    };
    Kind kind;
    PairedLines pair = {};
    HunkLines lines = {};
    std::size_t begin = 0;
    std::size_t end = 0;
  };

 private:
  std::string_view TextOf(const Step& step) const {
    return std::string_view(text_.text).substr(step.begin, step.end - step.begin);
  }

  TextSink text_;
  std::vector<Step> steps_;
};

template <typename Output>
void PieceHunks::Replay(HunkWriter<Output>& writer) const {
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Step::Kind::kUnchanged:
        writer.Unchanged(step.pair);
        break;
      case Step::Kind::kGap:
        writer.Gap();
        break;
      case Step::Kind::kText:
        writer.Text(TextOf(step), step.lines);
        break;
      case Step::Kind::kWriteAdded:
        writer.WriteAdded();
        break;
      case Step::Kind::kAdded:
        writer.Added(step.pair.after);
        break;
      case Step::Kind::kEndHunk:
        writer.EndHunk();
        break;
      case Step::Kind::kHunks:
        writer.Hunks(TextOf(step));
        break;
    }
  }
}

}  // namespace zormel::cli
