#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/diff_lines.hpp"
#include "cli/hunk_spool.hpp"

namespace zormel::cli {

// A hunk's header line: `first` lines come before the hunk on each side, from 0; `lines` are in
// it. Cyan with colours.
std::string HunkHeader(std::uint64_t before_first, std::uint64_t before_lines,
                       std::uint64_t after_first, std::uint64_t after_lines, bool colour);

// The lines of a unified diff, written to a file descriptor through a buffer, each hunk kept in a
// spool until its end, when its header can count its lines. With colours, for a terminal: the
// file headers bold, the hunk headers cyan, and the lines as DiffLines colours them. Each write
// throws std::system_error ("write error") when the descriptor refuses.
class DiffOutput : public DiffLines<HunkSpool> {
 public:
  DiffOutput(int fd, HunkSpool& spool, bool colour)
      : DiffLines(spool, colour), fd_(fd), spool_(spool) {}

  void FileHeaders(std::string_view before_label, std::string_view after_label);

  // A hunk begins, its lines to follow; its added lines follow: nothing to do here, where
  // the spool keeps the lines in order.
  void BeginHunk(std::uint64_t /*before_first*/, std::uint64_t /*after_first*/) {}
  void BeforeAdded() {}

  // The hunk's header, then its lines. `first` lines come before the hunk on each side, from 0;
  // `lines` are in it.
  void EndHunk(std::uint64_t before_first, std::uint64_t before_lines, std::uint64_t after_first,
               std::uint64_t after_lines);

  // Whole hunks, headers and all, between two hunks.
  void Hunks(std::string_view text);

  // Writes out what waits in the buffer.
  void Flush();

 private:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  int fd_;
  HunkSpool& spool_;
  std::string buffer_;
};

}  // namespace zormel::cli
