#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

#include "cli/diff_lines.hpp"
#include "cli/file_window.hpp"
#include "cli/line_pairing.hpp"

namespace zormel::cli {

inline constexpr std::uint64_t kContextLines = 3;
// Changes with no more unchanged lines than this between them share a hunk, as in diff -u.
inline constexpr std::uint64_t kJoiningGap = 2 * kContextLines;

// The lines of `span`, each with the mark of its kind. A line no longer than the window is
// looked at whole, wherever the window stood, so that it is written the same by any walk; a
// longer one goes out in pieces.
template <typename Lines>
void WriteLines(FileWindow& file, const LineSpan& span, DiffLine kind, Lines& out) {
  if (span.lines == 1 && span.size > 0 && span.size <= file.size()) {
    // Most spans are one line: its end is known.
    std::string_view bytes = file.At(span.offset);
    if (bytes.size() < span.size) bytes = file.From(span.offset);
    if (bytes.size() >= span.size) {
      const bool ended = bytes[span.size - 1] == '\n';
      out.Line(kind, bytes.substr(0, span.size - (ended ? 1 : 0)), ended);
      return;
    }
  }
  std::uint64_t offset = span.offset;
  const std::uint64_t end = span.offset + span.size;
  bool in_line = false;
  while (offset < end) {
    std::string_view bytes = file.At(offset).substr(0, end - offset);
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (!found && !in_line && offset + bytes.size() < end) {
      bytes = file.From(offset).substr(0, end - offset);
      found = std::memchr(bytes.data(), '\n', bytes.size());
    }
    // The file grew shorter since it was paired: what is gone is not written.
    if (bytes.empty()) break;
    const std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : 0;
    const bool whole = found || offset + bytes.size() == end;
    if (whole && !in_line) {
      out.Line(kind, bytes.substr(0, found ? length : bytes.size()), found != nullptr);
    } else {
      if (!in_line) out.BeginLine(kind);
      in_line = true;
      out.Piece(bytes.substr(0, found ? length : bytes.size()));
      if (whole) {
        out.EndLine(found != nullptr);
        in_line = false;
      }
    }
    offset += found ? length + 1 : bytes.size();
  }
  if (in_line) out.EndLine(false);
}

// The lines a hunk holds and those before it, on each side.
struct HunkLines {
  std::uint64_t before_first = 0;
  std::uint64_t after_first = 0;
  std::uint64_t before_lines = 0;
  std::uint64_t after_lines = 0;
};

// Turns pairs, met in order, into hunks as diff -u makes them: each change with up to three
// unchanged lines around it, changes close together in one hunk. A hunk's lines go to the
// Output as they are known; at its end, the Output learns the lines it holds (EndHunk). The
// Output is a DiffLines with BeginHunk and BeforeAdded besides, called as a hunk begins and
// before a change's added lines.
//
// Lines made into hunk text elsewhere (see PieceHunks) join in through Text, Added, Gap and
// Hunks, as the pairs they stand for would.
template <typename Output>
class HunkWriter {
 public:
  HunkWriter(FileWindow& before, FileWindow& after, Output& out)
      : before_(before), after_(after), out_(out) {}

  void Write(const PairedLines& pair) { pair.same ? Unchanged(pair) : Changed(pair); }

  // The pairs from `start` to the end of both files, or to `end`.
  void Walk(const Seam& start, std::optional<Seam> end = std::nullopt) {
    LinePairing pairs(before_, after_, start, end);
    while (const std::optional<PairedLines> pair = pairs.Next()) Write(*pair);
  }

  void Changed(const PairedLines& pair) {
    BeginChange(pair.before.first, pair.after.first);
    // Changed pairs one after the other make one change: all its removed lines, written as
    // they are met, then all its added ones.
    WriteLines(before_, pair.before, DiffLine::kRemoved, out_);
    hunk_.before_lines += pair.before.lines;
    hunk_.after_lines += pair.after.lines;
    Added(pair.after);
  }

  void Unchanged(const PairedLines& pair) {
    WriteAdded();
    unchanged_.push_back(pair);
    if (in_hunk_ && unchanged_.size() > kJoiningGap) EndHunk();
    // Only the lines that may lead the next hunk are kept.
    if (!in_hunk_ && unchanged_.size() > kContextLines) unchanged_.pop_front();
  }

  void EndHunk() {
    if (!in_hunk_) return;
    WriteAdded();
    for (std::uint64_t trailing = 0; trailing < kContextLines && !unchanged_.empty(); ++trailing) {
      WriteContext(unchanged_.front());
      unchanged_.pop_front();
    }
    out_.EndHunk(hunk_.before_first, hunk_.before_lines, hunk_.after_first, hunk_.after_lines);
    in_hunk_ = false;
  }

  // Lines already written as hunk text, from a change on: `lines` tells where they begin and
  // how many they are.
  void Text(std::string_view text, const HunkLines& lines) {
    BeginChange(lines.before_first, lines.after_first);
    out_.Piece(text);
    hunk_.before_lines += lines.before_lines;
    hunk_.after_lines += lines.after_lines;
  }

  // Added lines of the change going on, already counted (see Text), that are still to be
  // written.
  void Added(const LineSpan& span) {
    if (added_) {
      added_->size += span.size;
      added_->lines += span.lines;
    } else {
      added_ = span;
    }
  }

  // More unchanged lines than join two changes, the first few of them and the last few met.
  void Gap() {
    EndHunk();
    unchanged_.clear();
  }

  // Whole hunks, their headers written, that stand between two changes far apart.
  void Hunks(std::string_view text) { out_.Hunks(text); }

  void WriteAdded() {
    if (!added_) return;
    out_.BeforeAdded();
    WriteLines(after_, *added_, DiffLine::kAdded, out_);
    added_.reset();
  }

  bool any_hunk() const { return any_hunk_; }
  bool in_hunk() const { return in_hunk_; }
  const HunkLines& hunk() const { return hunk_; }
  // Unchanged lines not yet written: behind a change, the gap to the next one; before a hunk,
  // the context that may lead it.
  const std::deque<PairedLines>& unchanged() const { return unchanged_; }
  // The added lines of the change being written.
  const std::optional<LineSpan>& added() const { return added_; }

 private:
  void BeginChange(std::uint64_t before_first, std::uint64_t after_first) {
    if (!in_hunk_) {
      hunk_ = unchanged_.empty()
                  ? HunkLines{before_first, after_first}
                  : HunkLines{unchanged_.front().before.first, unchanged_.front().after.first};
      in_hunk_ = any_hunk_ = true;
      out_.BeginHunk(hunk_.before_first, hunk_.after_first);
    }
    // The context that leads the hunk, or the few lines between two changes.
    for (const PairedLines& unchanged : unchanged_) WriteContext(unchanged);
    unchanged_.clear();
  }

  void WriteContext(const PairedLines& unchanged) {
    WriteLines(before_, unchanged.before, DiffLine::kContext, out_);
    hunk_.before_lines += unchanged.before.lines;
    hunk_.after_lines += unchanged.after.lines;
  }

  FileWindow& before_;
  FileWindow& after_;
  Output& out_;
  std::deque<PairedLines> unchanged_;
  std::optional<LineSpan> added_;
  bool in_hunk_ = false;
  bool any_hunk_ = false;
  HunkLines hunk_;
};

}  // namespace zormel::cli
