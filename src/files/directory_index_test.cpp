#include "files/directory_index.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Moves the directory's modification time far from any it had, as a change of another program's
// does; the clock's granularity could otherwise hide a change made within the same tick.
void TouchFar(const char* directory, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, directory, times, 0), 0);
}

TEST(DirectoryIndex, FindsEverySpellingOfANameWhateverItsCase) {
  const testing::TempDir dir;
  for (const char* name : {"MENU.MDF", "menu.mdf", "Menu.Mdf", "menu.wrk", "other"}) {
    dir.Write(name, "");
  }
  DirectoryIndex index(AT_FDCWD);
  EXPECT_EQ(Sorted(index.SpellingsOf("menu.MDF")),
            (std::vector<std::string>{"MENU.MDF", "Menu.Mdf", "menu.mdf"}));
  EXPECT_EQ(index.SpellingsOf("MENU.WRK"), std::vector<std::string>{"menu.wrk"});
  EXPECT_TRUE(index.SpellingsOf("MENU.###").empty());
  EXPECT_TRUE(index.SpellingsOf(".").empty());
}

TEST(DirectoryIndex, KnowsTheProgramsOwnChangesAndSeesOthersOnceTheDirectoryChanged) {
  const testing::TempDir dir;
  dir.Write("menu.mdf", "");
  DirectoryIndex index(AT_FDCWD);
  ASSERT_EQ(index.SpellingsOf("MENU.MDF"), std::vector<std::string>{"menu.mdf"});

  dir.Write("menu.wrk", "");
  index.Added("menu.wrk");
  ASSERT_EQ(::rename("menu.mdf", "menu.###"), 0);
  index.Removed("menu.mdf");
  index.Added("menu.###");
  EXPECT_TRUE(index.SpellingsOf("MENU.MDF").empty());
  EXPECT_EQ(index.SpellingsOf("MENU.WRK"), std::vector<std::string>{"menu.wrk"});
  EXPECT_EQ(index.SpellingsOf("MENU.###"), std::vector<std::string>{"menu.###"});

  // Another program's changes.
  dir.Write("MENU.MDF", "");
  ASSERT_EQ(::unlink("menu.wrk"), 0);
  TouchFar(".", 1'000'000'000);
  EXPECT_EQ(index.SpellingsOf("menu.mdf"), std::vector<std::string>{"MENU.MDF"});
  EXPECT_TRUE(index.SpellingsOf("MENU.WRK").empty());
}

// The program's own renames, to a new name and over one that stands, are known without reading
// the directory again; the next change of another program is seen all the same.
TEST(DirectoryIndex, KnowsTheProgramsOwnRenamesAndSeesTheNextChangeOfAnotherProgram) {
  const testing::TempDir dir;
  dir.Write("menu.wrk", "");
  dir.Write("Menu.Mdf", "");
  DirectoryIndex index(AT_FDCWD);
  ASSERT_EQ(index.SpellingsOf("MENU.MDF"), std::vector<std::string>{"Menu.Mdf"});

  ASSERT_EQ(::rename("menu.wrk", "MENU.MDF"), 0);
  index.Renamed("menu.wrk", "MENU.MDF");
  EXPECT_TRUE(index.SpellingsOf("MENU.WRK").empty());
  EXPECT_EQ(Sorted(index.SpellingsOf("menu.mdf")),
            (std::vector<std::string>{"MENU.MDF", "Menu.Mdf"}));

  dir.Write("menu.new", "");
  index.Added("menu.new");
  ASSERT_EQ(::rename("menu.new", "Menu.Mdf"), 0);
  index.Renamed("menu.new", "Menu.Mdf");
  EXPECT_TRUE(index.SpellingsOf("MENU.NEW").empty());
  EXPECT_EQ(Sorted(index.SpellingsOf("menu.mdf")),
            (std::vector<std::string>{"MENU.MDF", "Menu.Mdf"}));

  dir.Write("MENU.WRK", "");
  TouchFar(".", 1'000'000'000);
  EXPECT_EQ(index.SpellingsOf("menu.wrk"), std::vector<std::string>{"MENU.WRK"});
}

// An All run's own changes: for each menu file a work file made, the menu file renamed to its
// backup and the work file to the menu file. The names dropped on the way are reclaimed as they
// pile up; what is left must still be found, twins included.
TEST(DirectoryIndex, StaysRightThroughTheOwnChangesOfManyRewrites) {
  const testing::TempDir dir;
  constexpr int kFiles = 200;
  auto name = [](int i, const char* extension) { return "m" + std::to_string(i) + extension; };
  for (int i = 0; i < kFiles; ++i) dir.Write(name(i, ".mdf"), "");
  dir.Write("M7.MDF", "");
  DirectoryIndex index(AT_FDCWD);
  ASSERT_EQ(Sorted(index.SpellingsOf("M7.MDF")), (std::vector<std::string>{"M7.MDF", "m7.mdf"}));

  for (int i = 0; i < kFiles; ++i) {
    dir.Write(name(i, ".wrk"), "");
    index.Added(name(i, ".wrk"));
    ASSERT_EQ(::rename(name(i, ".mdf").c_str(), name(i, ".###").c_str()), 0);
    index.Removed(name(i, ".mdf"));
    index.Added(name(i, ".###"));
    ASSERT_EQ(::rename(name(i, ".wrk").c_str(), name(i, ".mdf").c_str()), 0);
    index.Removed(name(i, ".wrk"));
    index.Added(name(i, ".mdf"));
  }
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_TRUE(index.SpellingsOf(name(i, ".WRK")).empty()) << i;
    EXPECT_EQ(index.SpellingsOf(name(i, ".###")), std::vector<std::string>{name(i, ".###")}) << i;
    if (i != 7) {
      EXPECT_EQ(index.SpellingsOf(name(i, ".MDF")), std::vector<std::string>{name(i, ".mdf")}) << i;
    }
  }
  EXPECT_EQ(Sorted(index.SpellingsOf("m7.Mdf")), (std::vector<std::string>{"M7.MDF", "m7.mdf"}));
}

TEST(DirectoryIndex, ADirectoryThatCannotBeReadHasNoEntries) {
  const testing::TempDir dir;
  // A directory that could not be opened has no handle.
  DirectoryIndex index(-1);
  EXPECT_TRUE(index.SpellingsOf("ANY").empty());
}

}  // namespace
}  // namespace zormel::files
