#include "cli/piece_hunks.hpp"

#include <algorithm>
#include <optional>

#include "cli/diff_output.hpp"

namespace zormel::cli {
namespace {

using Step = PieceHunks::Step;
using Kind = Step::Kind;

// The unchanged pairs before a piece's first change: all of them when so few that they may all
// be context, else the first and the last few with a gap between.
class LeadingPairs {
 public:
  void Add(const PairedLines& pair) {
    ++count_;
    if (first_.size() < kContextLines) {
      first_.push_back(pair);
      return;
    }
    last_.push_back(pair);
    if (last_.size() > kContextLines) last_.pop_front();
  }

  void AddSteps(std::vector<Step>& steps) const {
    const auto unchanged = [&](const PairedLines& pair) {
      steps.push_back({.kind = Kind::kUnchanged, .pair = pair});
    };
    std::for_each(first_.begin(), first_.end(), unchanged);
    if (count_ > kJoiningGap) steps.push_back({.kind = Kind::kGap});
    std::for_each(last_.begin(), last_.end(), unchanged);
  }

 private:
  std::uint64_t count_ = 0;
  std::vector<PairedLines> first_;
  std::deque<PairedLines> last_;
};

// The Output of the piece's own HunkWriter, which it hands pairs from the first change on. Its
// first hunk may have begun in an earlier piece, its last may go on in a later one: they become
// steps; the hunks between are whole, written with their headers.
class PieceOutput : public DiffLines<TextSink> {
 public:
  PieceOutput(TextSink& text, std::vector<Step>& steps, bool colour)
      : DiffLines(text, colour), text_(text), steps_(steps) {}

  void BeginHunk(std::uint64_t before_first, std::uint64_t after_first) {
    hunk_begin_ = text_.text.size();
    first_lines_ = {before_first, after_first};
  }

  void BeforeAdded() {
    // A change at the piece's start may go on from the piece before, whose added lines come
    // after the removed lines of this one's.
    if (!first_hunk_ || first_added_) return;
    AddText(mark_, {first_lines_.before_first, first_lines_.after_first});
    steps_.push_back({.kind = Kind::kWriteAdded});
    first_added_ = true;
  }

  void EndHunk(std::uint64_t before_first, std::uint64_t before_lines, std::uint64_t after_first,
               std::uint64_t after_lines) {
    if (first_hunk_) {
      AddText(mark_, {before_first, after_first, before_lines, after_lines});
      steps_.push_back({.kind = Kind::kEndHunk});
      first_hunk_ = false;
      return;
    }
    text_.text.insert(hunk_begin_,
                      HunkHeader(before_first, before_lines, after_first, after_lines, colour()));
  }

  // The piece's pairs are all written: what is still open at its end.
  void Finish(const HunkWriter<PieceOutput>& writer) {
    const std::size_t open_begin = !writer.in_hunk() ? text_.text.size()
                                   : first_hunk_     ? mark_
                                                     : hunk_begin_;
    if (!first_hunk_ && open_begin > mark_) {
      steps_.push_back({.kind = Kind::kHunks, .begin = mark_, .end = open_begin});
    }
    if (writer.in_hunk()) AddText(open_begin, writer.hunk());
    if (writer.added()) {
      steps_.push_back({.kind = Kind::kAdded, .pair = {.before = {}, .after = *writer.added()}});
    }
    for (const PairedLines& pair : writer.unchanged()) {
      steps_.push_back({.kind = Kind::kUnchanged, .pair = pair});
    }
  }

 private:
  // The text from `begin` to here as lines of a hunk.
  void AddText(std::size_t begin, const HunkLines& lines) {
    mark_ = text_.text.size();
    steps_.push_back({.kind = Kind::kText, .lines = lines, .begin = begin, .end = mark_});
  }

  TextSink& text_;
  std::vector<Step>& steps_;
  // The text before it is in the steps.
  std::size_t mark_ = 0;
  // The piece's first hunk has not ended.
  bool first_hunk_ = true;
  // Its first change's added lines have been written.
  bool first_added_ = false;
  // Where the hunk being written begins in the text, and its first lines.
  std::size_t hunk_begin_ = 0;
  HunkLines first_lines_;
};

}  // namespace

void PieceHunks::Make(FileWindow& before, FileWindow& after, const Seam& start, const Seam& end,
                      bool colour) {
  text_.text.clear();
  // Room for all its lines and their marks, made once: grown by doubling, the text would take
  // up to twice the memory it needs.
  const std::uint64_t bytes =
      end.before_offset - start.before_offset + end.after_offset - start.after_offset;
  text_.text.reserve(bytes + bytes / 8);
  steps_.clear();
  PieceOutput out(text_, steps_, colour);
  HunkWriter<PieceOutput> writer(before, after, out);
  LinePairing pairs(before, after, start, end);
  LeadingPairs leading;
  bool changed = false;
  while (const std::optional<PairedLines> pair = pairs.Next()) {
    if (!changed) {
      if (pair->same) {
        leading.Add(*pair);
        continue;
      }
      leading.AddSteps(steps_);
      changed = true;
    }
    writer.Write(*pair);
  }
  if (changed) {
    out.Finish(writer);
  } else {
    leading.AddSteps(steps_);
  }
}

}  // namespace zormel::cli
