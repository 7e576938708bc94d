#include "cli/unified_diff.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>

#include "cli/diff_output.hpp"
#include "cli/file_window.hpp"
#include "cli/line_pairing.hpp"

namespace zormel::cli {
namespace {

constexpr std::uint64_t kContextLines = 3;
// Changes with no more unchanged lines than this between them share a hunk, as in diff -u.
constexpr std::uint64_t kJoiningGap = 2 * kContextLines;

// The lines of `span`, each with the mark of its kind.
void WriteLines(FileWindow& file, const LineSpan& span, DiffLine kind, DiffOutput& out) {
  if (span.lines == 1) {
    // Most spans are one line, in the window whole: its end is known.
    const std::string_view bytes = file.At(span.offset);
    if (bytes.size() >= span.size && span.size > 0) {
      const bool ended = bytes[span.size - 1] == '\n';
      out.Line(kind, bytes.substr(0, span.size - (ended ? 1 : 0)), ended);
      return;
    }
  }
  std::uint64_t offset = span.offset;
  const std::uint64_t end = span.offset + span.size;
  bool in_line = false;
  while (offset < end) {
    std::string_view bytes = file.At(offset);
    // The file grew shorter since it was paired: what is gone is not written.
    if (bytes.empty()) break;
    bytes = bytes.substr(0, end - offset);
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : 0;
    const bool whole = found || offset + bytes.size() == end;
    if (whole && !in_line) {
      out.Line(kind, bytes.substr(0, found ? length : bytes.size()), found != nullptr);
    } else {
      // A line longer than the window goes out in pieces.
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

// Walks the pairs once and writes the hunks as it finds them, each one's lines kept until its
// end, when its header can be written.
class HunkWriter {
 public:
  HunkWriter(FileWindow& before, FileWindow& after, DiffOutput& out)
      : before_(before), after_(after), pairs_(before, after), out_(out) {}

  // Whether there was any hunk.
  bool WriteAll() {
    while (const std::optional<PairedLines> pair = pairs_.Next()) {
      if (pair->same) {
        Unchanged(*pair);
      } else {
        Changed(*pair);
      }
    }
    EndHunk();
    return any_hunk_;
  }

 private:
  void Changed(const PairedLines& pair) {
    if (!in_hunk_) {
      const PairedLines& start = unchanged_.empty() ? pair : unchanged_.front();
      before_first_ = start.before.first;
      after_first_ = start.after.first;
      before_lines_ = after_lines_ = 0;
      in_hunk_ = any_hunk_ = true;
    }
    // The context that leads the hunk, or the few lines between two changes.
    for (const PairedLines& unchanged : unchanged_) WriteContext(unchanged);
    unchanged_.clear();
    // Changed pairs one after the other make one change: all its removed lines, written as
    // they are met, then all its added ones.
    WriteLines(before_, pair.before, DiffLine::kRemoved, out_);
    before_lines_ += pair.before.lines;
    after_lines_ += pair.after.lines;
    if (added_) {
      added_->size += pair.after.size;
      added_->lines += pair.after.lines;
    } else {
      added_ = pair.after;
    }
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
    out_.EndHunk(before_first_, before_lines_, after_first_, after_lines_);
    in_hunk_ = false;
  }

  void WriteContext(const PairedLines& unchanged) {
    WriteLines(before_, unchanged.before, DiffLine::kContext, out_);
    before_lines_ += unchanged.before.lines;
    after_lines_ += unchanged.after.lines;
  }

  void WriteAdded() {
    if (!added_) return;
    WriteLines(after_, *added_, DiffLine::kAdded, out_);
    added_.reset();
  }

  FileWindow& before_;
  FileWindow& after_;
  LinePairing pairs_;
  DiffOutput& out_;
  // Unchanged lines not yet written: behind a change, the gap to the next one; before a hunk,
  // the context that may lead it.
  std::deque<PairedLines> unchanged_;
  // The added lines of the change being written.
  std::optional<LineSpan> added_;
  bool in_hunk_ = false;
  bool any_hunk_ = false;
  std::uint64_t before_first_ = 0;
  std::uint64_t after_first_ = 0;
  std::uint64_t before_lines_ = 0;
  std::uint64_t after_lines_ = 0;
};

}  // namespace

bool WriteUnifiedDiff(const DiffSide& menu_file, const DiffSide& rewrite, HunkSpool& spool,
                      bool colour, int out_fd) {
  FileWindow before(menu_file.fd, menu_file.what);
  FileWindow after(rewrite.fd, rewrite.what);
  DiffOutput out(out_fd, spool, colour);
  out.FileHeaders(menu_file.label, rewrite.label);
  // The file headers wait in the output's buffer until the first hunk follows them.
  HunkWriter writer(before, after, out);
  if (!writer.WriteAll()) return false;
  out.Flush();
  return true;
}

}  // namespace zormel::cli
