/*
 * Writes pairs of contents to two files and checks what SameBytes says of their descriptors. The
 * pairs cover empty files, differing lengths, and equal lengths whose bytes differ, so both the
 * size check and the block comparison are exercised.
 */
#include "files/same_bytes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/unique_fd.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

TEST(SameBytes, EveryByteCountsWhereverItStands) {
  const testing::TempDir dir;
  const testing::FileSizeLimit limit(16 << 20);
  // Longer than the blocks compared at a time, so that a difference in a later block counts.
  const std::string large(1'000'003, 'x');
  std::string last_differs = large;
  // Three full blocks of 262,144 bytes come before it, so this byte ends a partial fourth one.
  last_differs.back() = 'y';
  std::string second_block_differs = large;
  // Past the first 262,144 bytes, at 37,856 within the second block.
  second_block_differs[300'000] = '\0';
  struct Case {
    const char* what;
    std::string one, other;
    bool same;
  };
  const Case cases[] = {
      {"both empty", "", "", true},
      {"the same large text", large, large, true},
      {"the last byte differs", large, last_differs, false},
      {"a byte of a later block differs", large, second_block_differs, false},
      {"one is longer", "%A\r\n", "%A\r\n\x1a", false},
      {"the line ends differ", "%A\r\n", "%A\n\r", false},
  };
  for (const Case& c : cases) {
    dir.Write("one", c.one);
    dir.Write("other", c.other);
    const UniqueFd one(::open("one", O_RDONLY | O_CLOEXEC));
    const UniqueFd other(::open("other", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(SameBytes(one.get(), other.get()), c.same) << c.what;
  }
}

}  // namespace
}  // namespace zormel::files
