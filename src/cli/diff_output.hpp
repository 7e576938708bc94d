#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zormel::cli {

enum class DiffLine { kContext, kRemoved, kAdded };

// The lines of a unified diff, written to a file descriptor through a buffer. With colours, for a
// terminal: the file headers bold, the hunk headers cyan, removed lines red, added lines green
// with their trailing blanks on red, since blanks are most of what a rewrite changes. Each write
// throws std::system_error ("write error") when the descriptor refuses.
class DiffOutput {
 public:
  DiffOutput(int fd, bool colour) : fd_(fd), colour_(colour) {}

  void FileHeaders(std::string_view before_label, std::string_view after_label);
  // `first` lines come before the hunk on each side, from 0; `lines` are in it.
  void HunkHeader(std::uint64_t before_first, std::uint64_t before_lines, std::uint64_t after_first,
                  std::uint64_t after_lines);

  // One line: its text without the line feed, and whether it had one.
  void Line(DiffLine kind, std::string_view text, bool ended);
  // A line too long to be looked at whole, in pieces: BeginLine, Piece as often as needed,
  // EndLine.
  void BeginLine(DiffLine kind);
  void Piece(std::string_view text) { Append(text); }
  void EndLine(bool ended);

  // Writes out what waits in the buffer.
  void Flush();

 private:
  void Append(std::string_view bytes);
  void Colour(std::string_view sequence);

  int fd_;
  bool colour_;
  // The line begun last has a colour to end.
  bool line_coloured_ = false;
  std::string buffer_;
};

}  // namespace zormel::cli
