/*
 * Drives CollectName and RefillFileList on a bare ProgramState, without files or a terminal. The
 * parameterised test collects a listing of a given size, drains it and compares the result with
 * the listing reversed. The second test looks at where the names lie straight after collecting.
 */
#include "run/file_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace zormel::run {
namespace {

struct ListingSize {
  std::string name;
  int names;
};

class FileListTest : public ::testing::TestWithParam<ListingSize> {};

// Collects names as the work list gives them, then takes them the way an All run does: FileList
// from FileCount down to 1, refilled whenever it runs out.
TEST_P(FileListTest, EveryNameIsTakenOnceFromTheLastToTheFirst) {
  ProgramState state;
  std::vector<std::string> listed;
  for (int i = 0; i < GetParam().names; ++i) {
    listed.push_back("M" + std::to_string(i));
    CollectName(state, listed.back());
    ASSERT_LE(state.FileCount, ProgramState::kFileListSize);
  }

  std::vector<std::string> taken;
  // An empty listing skips the inner loop and ends at the first refill, which returns false.
  do {
    for (; state.FileCount > 0; --state.FileCount) {
      taken.push_back(state.FileList[static_cast<std::size_t>(state.FileCount)]);
    }
  } while (RefillFileList(state));

  const std::vector<std::string> reversed(listed.rbegin(), listed.rend());
  EXPECT_EQ(taken, reversed);
  EXPECT_TRUE(state.NamesAside.empty());
}

// The sizes lie around multiples of 64: 65 sets one name aside, 128 needs one full refill, and 129
// leaves 65 aside and so needs two, of 64 names and then of one.
INSTANTIATE_TEST_SUITE_P(Sizes, FileListTest,
                         ::testing::Values(ListingSize{"None", 0}, ListingSize{"One", 1},
                                           ListingSize{"Full", 64}, ListingSize{"OneOver", 65},
                                           ListingSize{"TwoFull", 128},
                                           ListingSize{"TwoFullAndOne", 129},
                                           ListingSize{"Many", 300}),
                         testing::CaseName());

TEST(FileList, KeepsTheLatestNamesInFileListAndTheEarlierOnesAside) {
  ProgramState state;
  // Names 65 and 66 push out M1 and then M2, so slot 1 ends up with M3.
  for (int i = 1; i <= 66; ++i) CollectName(state, "M" + std::to_string(i));

  EXPECT_EQ(state.FileCount, 64);
  EXPECT_EQ(state.FileList[1], "M3");
  EXPECT_EQ(state.FileList[64], "M66");
  ASSERT_EQ(state.NamesAside.size(), 2U);
  EXPECT_EQ(state.NamesAside.Pop(), "M2");
  EXPECT_EQ(state.NamesAside.Pop(), "M1");
}

}  // namespace
}  // namespace zormel::run
