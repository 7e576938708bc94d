/*
 * Checks the directory index against real files: lookup regardless of case, the program's own
 * changes reported through Added and Removed, changes it was not told of, and a directory that is
 * missing. The relative names work because the temporary directory is the working directory while
 * a test runs.
 */
#include "rewrite/textfile/directory_index.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace zormel::rewrite::textfile {
namespace {

// A directory listing comes in no fixed order, so several spellings are sorted before they are
// compared. In byte order capitals come first: MENU.MDF, Menu.Mdf, menu.mdf.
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
  DirectoryIndex index("");
  EXPECT_EQ(Sorted(index.SpellingsOf("menu.MDF")),
            (std::vector<std::string>{"MENU.MDF", "Menu.Mdf", "menu.mdf"}));
  EXPECT_EQ(index.SpellingsOf("MENU.WRK"), std::vector<std::string>{"menu.wrk"});
  EXPECT_TRUE(index.SpellingsOf("MENU.###").empty());
  // The listing does contain the dot entry, but the index leaves it out.
  EXPECT_TRUE(index.SpellingsOf(".").empty());
}

TEST(DirectoryIndex, KnowsTheProgramsOwnChangesAndSeesOthersOnceTheDirectoryChanged) {
  const testing::TempDir dir;
  dir.Write("menu.mdf", "");
  DirectoryIndex index("");
  ASSERT_EQ(index.SpellingsOf("MENU.MDF"), std::vector<std::string>{"menu.mdf"});

  dir.Write("menu.wrk", "");
  index.Added("menu.wrk");
  // A rename is two changes to the index: the old name goes and the new one comes.
  ASSERT_EQ(::rename("menu.mdf", "menu.###"), 0);
  index.Removed("menu.mdf");
  index.Added("menu.###");
  EXPECT_TRUE(index.SpellingsOf("MENU.MDF").empty());
  EXPECT_EQ(index.SpellingsOf("MENU.WRK"), std::vector<std::string>{"menu.wrk"});
  EXPECT_EQ(index.SpellingsOf("MENU.###"), std::vector<std::string>{"menu.###"});

  // Another program's changes.
  dir.Write("MENU.MDF", "");
  ASSERT_EQ(::unlink("menu.wrk"), 0);
  // Neither Added nor Removed is called for these two changes, so the index can learn of them only
  // from the directory's stamp.
  TouchFar(".", 1'000'000'000);
  EXPECT_EQ(index.SpellingsOf("menu.mdf"), std::vector<std::string>{"MENU.MDF"});
  EXPECT_TRUE(index.SpellingsOf("MENU.WRK").empty());
}

TEST(DirectoryIndex, ADirectoryThatCannotBeReadHasNoEntries) {
  const testing::TempDir dir;
  // Neither building the index nor asking it throws; the failed listing just yields no spellings.
  DirectoryIndex index("missing");
  EXPECT_TRUE(index.SpellingsOf("ANY").empty());
}

}  // namespace
}  // namespace zormel::rewrite::textfile
