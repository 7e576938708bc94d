#pragma once

#include <cstdint>
#include <optional>

#include "cli/file_window.hpp"

namespace zormel::cli {

// Lines as patch counts them: split after each line feed, the last one perhaps without it.
struct LineSpan {
  std::uint64_t offset = 0;  // of its first byte in the file
  std::uint64_t size = 0;    // in bytes
  std::uint64_t first = 0;   // the number of lines before it, from 0
  std::uint64_t lines = 0;
};

// Where a menu file and its rewrite may be cut into pieces: just behind a line feed of the menu
// file and the rewrite's lines made of the lines before it; the lines before it on each side.
struct Seam {
  std::uint64_t before_offset = 0;
  std::uint64_t after_offset = 0;
  std::uint64_t before_line = 0;
  std::uint64_t after_line = 0;
  bool operator==(const Seam&) const = default;
};

// Lines of a menu file and the lines its rewrite made of them.
struct PairedLines {
  LineSpan before;
  LineSpan after;
  // The bytes are the same: one line left as it was.
  bool same = false;
};

// Walks a menu file and its rewrite side by side, once, in bounded memory. A rewrite reads its
// lines ended by CR LF, CR or LF, drops NUL bytes and ends the text at a Ctrl-Z, and writes each
// line it read, in order, ended by CR LF. So each line of the menu file (up to its line feed)
// goes with the lines the rewrite wrote for the lines read from it, one or, with lone CRs in it,
// several; all that remains from a Ctrl-Z on goes with the rest of the rewrite. Should the rewrite
// not match that reading, the rest of both is paired whole: never a wrong pair, at worst a
// larger one.
class LinePairing {
 public:
  // From `start` to the end of both, or to `end`, a later seam, where the pairs of the piece
  // between them stop.
  LinePairing(FileWindow& before, FileWindow& after, const Seam& start = {},
              std::optional<Seam> end = std::nullopt)
      : before_(before),
        after_(after),
        end_(end),
        before_offset_(start.before_offset),
        after_offset_(start.after_offset),
        before_line_(start.before_line),
        after_line_(start.after_line) {}

  // The next pair; nothing after the end of both or at the end seam.
  std::optional<PairedLines> Next();

 private:
  struct MenuLine {
    std::uint64_t end;  // just behind its line feed, or the file's end
    std::uint64_t lines_read;
    bool text_ended;  // a Ctrl-Z in it
  };
  MenuLine ReadMenuLine(std::uint64_t offset);
  // The end of `count` lines of the rewrite from `offset`; nothing when it has fewer.
  std::optional<std::uint64_t> SkipRewrittenLines(std::uint64_t offset, std::uint64_t count);
  // The rest of both files, in one pair that is never the same.
  std::optional<PairedLines> Rest();
  // From `offset` to the end of the file, or to `limit` when it comes first.
  static LineSpan SpanToEnd(FileWindow& file, std::uint64_t offset, std::uint64_t first,
                            std::uint64_t limit);

  FileWindow& before_;
  FileWindow& after_;
  std::optional<Seam> end_;
  std::uint64_t before_offset_ = 0;
  std::uint64_t after_offset_ = 0;
  std::uint64_t before_line_ = 0;
  std::uint64_t after_line_ = 0;
  bool ended_ = false;
};

}  // namespace zormel::cli
