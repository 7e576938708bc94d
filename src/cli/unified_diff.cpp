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

struct Hunk {
  // Its first lines, context or changed.
  PairedLines start;
  std::uint64_t before_lines = 0;
  std::uint64_t after_lines = 0;
};

// Finds the hunks one after the other, each with its extent only, which its header needs before
// its first line can be written.
class HunkFinder {
 public:
  HunkFinder(FileWindow& before, FileWindow& after) : pairs_(before, after) {}

  std::optional<Hunk> Next() {
    std::optional<PairedLines> pair;
    while ((pair = pairs_.Next()) && pair->same) Remember(*pair);
    if (!pair) return std::nullopt;
    Hunk hunk{.start = context_.empty() ? *pair : context_.front()};
    Add(hunk, context_.size(), *pair);
    context_.clear();
    std::uint64_t unchanged = 0;
    while ((pair = pairs_.Next())) {
      if (pair->same) {
        Remember(*pair);
        if (++unchanged > kJoiningGap) break;
      } else {
        Add(hunk, unchanged, *pair);
        unchanged = 0;
        context_.clear();
      }
    }
    const std::uint64_t trailing = std::min(unchanged, kContextLines);
    hunk.before_lines += trailing;
    hunk.after_lines += trailing;
    return hunk;
  }

 private:
  // Unchanged lines, one on each side, then the changed pair.
  static void Add(Hunk& hunk, std::uint64_t unchanged, const PairedLines& changed) {
    hunk.before_lines += unchanged + changed.before.lines;
    hunk.after_lines += unchanged + changed.after.lines;
  }

  // The unchanged lines seen last, which lead the next hunk.
  void Remember(const PairedLines& pair) {
    context_.push_back(pair);
    if (context_.size() > kContextLines) context_.pop_front();
  }

  LinePairing pairs_;
  std::deque<PairedLines> context_;
};

// The lines of `span`, each with the mark of its kind.
void WriteLines(FileWindow& file, const LineSpan& span, DiffLine kind, DiffOutput& out) {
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

// Writes each hunk that HunkFinder found, walking its lines once more.
class HunkWriter {
 public:
  HunkWriter(FileWindow& before, FileWindow& after, DiffOutput& out)
      : before_(before), after_(after), pairs_(before, after), out_(out) {}

  void Write(const Hunk& hunk) {
    out_.HunkHeader(hunk.start.before.first, hunk.before_lines, hunk.start.after.first,
                    hunk.after_lines);
    pairs_.Seek(hunk.start);
    std::uint64_t before_left = hunk.before_lines;
    std::uint64_t after_left = hunk.after_lines;
    // Changed pairs one after the other make one change: all its removed lines, then all its
    // added ones.
    std::optional<PairedLines> change;
    while (before_left > 0 || after_left > 0) {
      const std::optional<PairedLines> pair = pairs_.Next();
      // The files changed since the hunk was found; the look tells so at its end.
      if (!pair) break;
      if (pair->same) {
        WriteChange(change);
        WriteLines(before_, pair->before, DiffLine::kContext, out_);
      } else if (change) {
        change->before.size += pair->before.size;
        change->before.lines += pair->before.lines;
        change->after.size += pair->after.size;
        change->after.lines += pair->after.lines;
      } else {
        change = pair;
      }
      before_left -= std::min(before_left, pair->before.lines);
      after_left -= std::min(after_left, pair->after.lines);
    }
    WriteChange(change);
  }

 private:
  void WriteChange(std::optional<PairedLines>& change) {
    if (!change) return;
    WriteLines(before_, change->before, DiffLine::kRemoved, out_);
    WriteLines(after_, change->after, DiffLine::kAdded, out_);
    change.reset();
  }

  FileWindow& before_;
  FileWindow& after_;
  LinePairing pairs_;
  DiffOutput& out_;
};

}  // namespace

bool WriteUnifiedDiff(const DiffSide& menu_file, const DiffSide& rewrite, bool colour, int out_fd) {
  // The finder runs ahead of the writer, each through windows of its own.
  FileWindow found_before(menu_file.fd, menu_file.what);
  FileWindow found_after(rewrite.fd, rewrite.what);
  HunkFinder finder(found_before, found_after);
  std::optional<Hunk> hunk = finder.Next();
  if (!hunk) return false;
  DiffOutput out(out_fd, colour);
  out.FileHeaders(menu_file.label, rewrite.label);
  FileWindow written_before(menu_file.fd, menu_file.what);
  FileWindow written_after(rewrite.fd, rewrite.what);
  HunkWriter writer(written_before, written_after, out);
  for (; hunk; hunk = finder.Next()) writer.Write(*hunk);
  out.Flush();
  return true;
}

}  // namespace zormel::cli
