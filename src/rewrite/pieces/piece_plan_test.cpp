#include "rewrite/pieces/piece_plan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <string>
#include <utility>

#include "support/processor_affinity.hpp"
#include "support/temp_dir.hpp"

namespace zormel::rewrite::pieces {
namespace {

constexpr off_t kMiB = off_t{1024} * 1024;

// A regular file of `size` bytes, made sparse, so that large sizes cost nothing.
struct stat FileOfSize(off_t size) {
  const int fd = ::open("FILE", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  struct stat status {};
  EXPECT_EQ(::stat("FILE", &status), 0);
  return status;
}

// A file of the size on so many processors, and the helpers a plan gives it.
struct HelpersCase {
  off_t size;
  std::size_t processors;
  std::size_t threads;
};

// Each case the machine has the processors for, planned by `plan_for`.
void ExpectHelpers(PiecePlan (*plan_for)(const struct stat&), std::span<const HelpersCase> cases) {
  const testing::TempDir dir;
  for (const HelpersCase& c : cases) {
    if (c.processors > testing::AllowedProcessors()) continue;
    const testing::ProcessorAffinity affinity(c.processors);
    const PiecePlan plan = plan_for(FileOfSize(c.size));
    EXPECT_EQ(plan.threads, c.threads) << c.size << " bytes on " << c.processors << " processors";
    EXPECT_EQ(plan.piece_size, kPieceSize);
  }
}

TEST(PiecePlan, HelpersGrowWithTheFileAndStopBelowTheProcessorsAllowed) {
  // Below three helpers' share a file is read line by line; one processor is left to the
  // thread that writes, and beyond four helpers that thread is the limit; on three processors
  // or fewer no helper pays.
  const HelpersCase cases[] = {
      {0, 8, 0},           {6 * kMiB - 1, 8, 0}, {6 * kMiB, 8, 3},    {8 * kMiB - 1, 8, 3},
      {8 * kMiB, 8, 4},    {1024 * kMiB, 8, 4},  {1024 * kMiB, 5, 4}, {1024 * kMiB, 4, 3},
      {1024 * kMiB, 3, 0}, {1024 * kMiB, 2, 0},  {1024 * kMiB, 1, 0}, {8 * kMiB, 4, 3},
  };
  ExpectHelpers(PlanFor, cases);
}

TEST(PiecePlan, TheDiffTakesMoreHelpersWhereTheProcessorsAndTheFileAllowThem) {
  // As many helpers as a rewrite's at least, as files too small or too few processors have
  // none; else one for each processor beside the thread that writes and the one that cuts, and
  // for each 2 MiB of the file, up to six.
  const HelpersCase cases[] = {
      {6 * kMiB - 1, 12, 0}, {1024 * kMiB, 3, 0}, {1024 * kMiB, 4, 3},  {1024 * kMiB, 5, 4},
      {1024 * kMiB, 7, 5},   {1024 * kMiB, 8, 6}, {1024 * kMiB, 12, 6}, {6 * kMiB, 12, 3},
      {10 * kMiB, 12, 5},    {16 * kMiB, 12, 6},
  };
  ExpectHelpers(PlanForDiff, cases);
}

TEST(PiecePlan, PiecesAreReadAheadOnlyOnProcessorsLeftBesideTheMostHelpers) {
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 0}, {4, 0}, {5, 0}, {6, 1}, {8, 3}};
  for (const auto& [processors, left] : cases) {
    if (processors > testing::AllowedProcessors()) continue;
    const testing::ProcessorAffinity affinity(processors);
    EXPECT_EQ(ProcessorsLeftToReadAhead(), left) << processors << " processors";
  }
}

// A pipe, a device or a directory, whatever size it gives: reading it may wait, or never end.
TEST(PiecePlan, OnlyARegularFileIsReadInPieces) {
  const testing::TempDir dir;
  if (testing::AllowedProcessors() < 4) {
    GTEST_SKIP() << "fewer than four processors: no file is read in pieces";
  }
  const struct stat large = FileOfSize(1024 * kMiB);
  ASSERT_GT(PlanFor(large).threads, 0U);
  for (const mode_t type : {S_IFIFO, S_IFCHR, S_IFBLK, S_IFDIR, S_IFSOCK}) {
    struct stat other = large;
    other.st_mode = (large.st_mode & ~S_IFMT) | type;
    EXPECT_EQ(PlanFor(other).threads, 0U) << "file type " << std::oct << type;
  }
}

}  // namespace
}  // namespace zormel::rewrite::pieces
