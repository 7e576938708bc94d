#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/hunk_spool.hpp"

namespace zormel::cli {

enum class DiffLine { kContext, kRemoved, kAdded };

// The lines of a unified diff, written to a file descriptor through a buffer, each hunk kept in a
// spool until its end, when its header can count its lines. With colours, for a terminal: the
// file headers bold, the hunk headers cyan, removed lines red, added lines green with their
// trailing blanks on red, since blanks are most of what a rewrite changes. Each write throws
// std::system_error ("write error") when the descriptor refuses.
class DiffOutput {
 public:
  DiffOutput(int fd, HunkSpool& spool, bool colour) : fd_(fd), spool_(spool), colour_(colour) {}

  void FileHeaders(std::string_view before_label, std::string_view after_label);

  // One line of the hunk: its text without the line feed, and whether it had one.
  void Line(DiffLine kind, std::string_view text, bool ended);
  // A line too long to be looked at whole, in pieces: BeginLine, Piece as often as needed,
  // EndLine.
  void BeginLine(DiffLine kind);
  void Piece(std::string_view text) { spool_.Append(text); }
  void EndLine(bool ended);

  // The hunk's header, then its lines. `first` lines come before the hunk on each side, from 0;
  // `lines` are in it.
  void EndHunk(std::uint64_t before_first, std::uint64_t before_lines, std::uint64_t after_first,
               std::uint64_t after_lines);

  // Writes out what waits in the buffer.
  void Flush();

 private:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  void Colour(std::string_view sequence) {
    if (colour_) spool_.Append(sequence);
  }

  int fd_;
  HunkSpool& spool_;
  bool colour_;
  // The line begun last has a colour to end.
  bool line_coloured_ = false;
  std::string buffer_;
};

}  // namespace zormel::cli
