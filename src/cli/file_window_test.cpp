#include "cli/file_window.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;

constexpr std::string_view kLineMarks("\r\n\0\x1a", 4);
// Longer than two windows, and no whole number of 64-byte blocks: the last window ends inside a
// block, whose bytes behind the file's end must never be taken for marks.
constexpr std::size_t kFileSize = std::size_t{600} * 1024 + 37;

// Text with a mark now and then, of every kind, seeded so that a failure repeats.
std::string SparselyMarked() {
  std::mt19937 random(7);
  std::string bytes(kFileSize, 'x');
  for (std::size_t at = 0; at < bytes.size(); at += 1 + random() % 90) {
    bytes[at] = kLineMarks[random() % kLineMarks.size()];
  }
  return bytes;
}

// As the marks should find it: the first mark in what the window holds from `offset`.
std::size_t SearchedFor(std::string_view held) { return held.find_first_of(kLineMarks); }

class FileWindowMarks : public ::testing::Test {
 protected:
  FileWindowMarks() {
    dir_.Write("F", bytes_);
    fd_ = UniqueFd(::open("F", O_RDONLY | O_CLOEXEC));
  }

  const testing::TempDir dir_;
  const std::string bytes_ = SparselyMarked();
  UniqueFd fd_;
};

TEST_F(FileWindowMarks, FindEveryMarkOfAWalkThroughTheWholeFile) {
  FileWindow window(fd_.get(), "F");
  std::vector<std::uint64_t> found;
  for (std::uint64_t offset = 0;;) {
    const std::size_t mark = window.FindLineMark(offset);
    if (mark == std::string_view::npos) {
      const std::size_t held = window.At(offset).size();
      if (held == 0) break;
      offset += held;
      continue;
    }
    found.push_back(offset + mark);
    offset += mark + 1;
  }
  std::vector<std::uint64_t> expected;
  for (std::size_t at = 0; (at = bytes_.find_first_of(kLineMarks, at)) != std::string::npos; ++at) {
    expected.push_back(at);
  }
  EXPECT_EQ(found, expected);
}

TEST_F(FileWindowMarks, AgreeWithASearchWhereverTheWindowMoves) {
  FileWindow window(fd_.get(), "F");
  // Block edges, the window's edges after a move, the file's last bytes, and moves back.
  constexpr std::uint64_t kWindow = std::uint64_t{256} * 1024;
  constexpr std::uint64_t kOffsets[] = {0,
                                        63,
                                        64,
                                        65,
                                        kWindow / 2,
                                        kWindow - 1,
                                        kWindow,
                                        kWindow + 1,
                                        1000,
                                        999,
                                        3,
                                        kFileSize - 100,
                                        kFileSize - 37,
                                        kFileSize - 1,
                                        kFileSize / 2,
                                        kFileSize - kWindow / 4 + 5,
                                        12345};
  for (const std::uint64_t offset : kOffsets) {
    const std::string_view held = window.At(offset);
    ASSERT_FALSE(held.empty()) << offset;
    EXPECT_EQ(window.FindLineMark(offset), SearchedFor(held)) << offset;
  }
}

TEST_F(FileWindowMarks, FindNothingAtOrPastTheEnd) {
  FileWindow window(fd_.get(), "F");
  EXPECT_EQ(window.FindLineMark(kFileSize), std::string_view::npos);
  EXPECT_EQ(window.FindLineMark(kFileSize + 1000), std::string_view::npos);
}

}  // namespace
}  // namespace zormel::cli
