// Seams found by counting line ends against the pairs of one walk over both files: each seam is
// where a pair ends, at the first pair's end a piece's size on, for odd menu files and rewrites
// that do not match them, pieces down to a byte.
#include "cli/diff_seams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/file_window.hpp"
#include "cli/line_pairing.hpp"
#include "files/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;

struct Case {
  const char* what;
  std::string before;
  std::string after;
  // Pieces of a byte reach the menu file's end; else they stop at a line the pairing sees to.
  bool pieces_reach_the_end = true;
};

class Files {
 public:
  Files(const std::string& before, const std::string& after) {
    dir_.Write("BEFORE", before);
    dir_.Write("AFTER", after);
    before_ = UniqueFd(::open("BEFORE", O_RDONLY | O_CLOEXEC));
    after_ = UniqueFd(::open("AFTER", O_RDONLY | O_CLOEXEC));
  }
  FileWindow Before(std::size_t size) const { return {before_.get(), "BEFORE", size}; }
  FileWindow After(std::size_t size) const { return {after_.get(), "AFTER", size}; }

 private:
  testing::TempDir dir_;
  UniqueFd before_;
  UniqueFd after_;
};

// Where the pairs of one walk end, in order.
std::vector<Seam> PairEnds(const Files& files) {
  FileWindow before = files.Before(FileWindow::kDefaultSize);
  FileWindow after = files.After(FileWindow::kDefaultSize);
  LinePairing pairs(before, after);
  std::vector<Seam> ends;
  while (const std::optional<PairedLines> pair = pairs.Next()) {
    ends.push_back({pair->before.offset + pair->before.size, pair->after.offset + pair->after.size,
                    pair->before.first + pair->before.lines,
                    pair->after.first + pair->after.lines});
  }
  return ends;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> kCases = {
      {"CR LF lines", "a\r\nbb\r\n\r\nccc\r\nd\r\n", "a\r\nbb\r\n\r\nccc\r\nd\r\n"},
      {"LF lines", "a\nbb\n\nccc\nd\n", "a\r\nbb\r\n\r\nccc\r\nd\r\n"},
      {"lone CRs", "a\rb\r\rc\nd\r\n\r\r\n", "a\r\nb\r\n\r\nc\r\nd\r\n\r\n\r\n"},
      {"NULs", std::string("a\0b\r\n\0\n\0\0\r\nc\n", 13), "ab\r\n\r\n\r\nc\r\n"},
      {"a Ctrl-Z", "a\r\nb\r\nc\x1A\r\nd\r\n", "a\r\nb\r\nc\r\n", false},
      {"a last line without its end", "a\r\nb\r\nc", "a\r\nb\r\nc\r\n", false},
      {"a rewrite with fewer lines", "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\n", false},
      {"a rewrite with more lines", "a\nb\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"a rewrite with lone CRs and LFs", "a\r\nb\r\nc\r\n", "a\rx\r\nb\n\nc\r\n"},
      {"a CR LF across the window", std::string(63, 'x') + "\r\n" + std::string(64, 'y') + "\r\n",
       std::string(63, 'x') + "\r\n" + std::string(64, 'y') + "\r\n"},
      {"long lines",
       std::string(300, 'x') + "\r\n" + std::string(5, '\r') + "\n" + std::string(200, '\n'),
       std::string(300, 'x') + "\r\n" + std::string(6 + 200, '\n')},
  };
  return kCases;
}

TEST(SeamFinder, CutsWherePairsEnd) {
  for (const Case& c : Cases()) {
    const Files files(c.before, c.after);
    const std::vector<Seam> ends = PairEnds(files);
    // Windows of 64 bytes, the least, so that lines and CR LFs lie across them.
    for (const std::size_t window : {std::size_t{64}, FileWindow::kDefaultSize}) {
      for (const std::uint64_t size : {1, 2, 3, 5, 8, 40, 1000}) {
        const std::string what = std::string(c.what) + ", pieces of " + std::to_string(size) +
                                 ", windows of " + std::to_string(window);
        FileWindow before = files.Before(window);
        FileWindow after = files.After(window);
        SeamFinder seams(before, after);
        Seam seam;
        auto end = ends.begin();
        while (const std::optional<Seam> next = seams.Next(seam, size)) {
          // The first pair's end a piece's size on.
          while (end != ends.end() && end->before_offset < seam.before_offset + size) ++end;
          ASSERT_NE(end, ends.end()) << what;
          EXPECT_EQ(*next, *end) << what << ", seam at " << next->before_offset;
          seam = *next;
        }
        if (size == 1) {
          EXPECT_EQ(seam.before_offset == c.before.size(), c.pieces_reach_the_end) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zormel::cli
