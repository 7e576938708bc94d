#pragma once

#include <cstdint>
#include <optional>

#include "cli/file_window.hpp"
#include "cli/line_pairing.hpp"

namespace zormel::cli {

// Cuts a menu file and its rewrite into pieces that pair apart, at seams found by counting line
// ends alone: the rewrite writes, for each line it reads, one line ended by a line feed (see
// LinePairing), so the lines it read from a stretch of whole lines of the menu file tell how
// many lines of the rewrite go with it.
class SeamFinder {
 public:
  SeamFinder(FileWindow& before, FileWindow& after) : before_(before), after_(after) {}

  // The seam just behind the first line feed of the menu file that lies `size` bytes or more on
  // from `from` (`size` at least 1). Nothing when no piece ends there as a pairing would end
  // it: the menu file's last line lies ahead, or a Ctrl-Z, which ends the text, or the rewrite
  // holds too few lines; the pairing itself sees to the rest.
  std::optional<Seam> Next(const Seam& from, std::uint64_t size);

 private:
  // Where the menu file's stretch from `offset` ends and the lines the rewrite read in it.
  struct Stretch {
    std::uint64_t end;
    std::uint64_t lines;
    std::uint64_t lines_read;
  };
  std::optional<Stretch> ReadStretch(std::uint64_t offset, std::uint64_t least_end);
  // Just behind the `count`th line feed of the rewrite from `offset`.
  std::optional<std::uint64_t> SkipRewrittenLines(std::uint64_t offset, std::uint64_t count);

  FileWindow& before_;
  FileWindow& after_;
};

}  // namespace zormel::cli
