// A rewrite that gives a menu file back byte for byte: the first one still keeps the backup, a
// later one leaves the file as it stands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

namespace fs = std::filesystem;

// A title in its centred form, as a rewrite writes it.
const std::string kTidy = "%" + std::string(34, ' ') + "A" + std::string(35, ' ') + "\r\n";
// The same length, the title off centre.
const std::string kOffCentre = "%A" + std::string(69, ' ') + "\r\n";

// Follows symbolic links, and finds relative names because a live TempDir is the current
// directory. A failed stat is reported but does not end the test: the caller then gets a zeroed
// status.
struct stat StatusOf(const char* name) {
  struct stat status {};
  EXPECT_EQ(::stat(name, &status), 0) << name;
  return status;
}

// The inode shows a file replaced under its name, the modification time to the nanosecond one
// written in place. Comparing the bytes would miss both when the new content equals the old.
bool SameFileAndDate(const struct stat& before, const struct stat& after) {
  return before.st_ino == after.st_ino && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

TEST(UnchangedRewrite, TheFirstKeepsTheBackupALaterOneLeavesTheFileAsItStands) {
  const TempDir dir;
  dir.Write("MENU.MDF", kTidy);
  ASSERT_EQ(RunZormel({"menu"}).exit_code, 0);
  EXPECT_EQ(dir.Read("MENU.###"), kTidy);
  EXPECT_EQ(dir.Read("MENU.MDF"), kTidy);
  EXPECT_FALSE(dir.Exists("MENU.WRK"));

  // Taken only after the first run, which makes the backup, so that the comparison covers the
  // second run alone.
  const struct stat before = StatusOf("MENU.MDF");
  const struct stat backup_before = StatusOf("MENU.###");
  const ProcessResult again = RunZormel({"menu"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out + again.err, "");
  EXPECT_TRUE(SameFileAndDate(before, StatusOf("MENU.MDF")));
  EXPECT_TRUE(SameFileAndDate(backup_before, StatusOf("MENU.###")));
  EXPECT_EQ(dir.Read("MENU.MDF"), kTidy);
  EXPECT_FALSE(dir.Exists("MENU.WRK"));
}

TEST(UnchangedRewrite, AChangeOfTheSameLengthIsStillMade) {
  const TempDir dir;
  // Both titles make 73 bytes (1 + 1 + 69 + 2 against 1 + 34 + 1 + 35 + 2), so the size cannot
  // tell them apart.
  dir.Write("MENU.MDF", kOffCentre);
  // A backup already there makes this a later rewrite; its text differs from the menu's, so
  // overwriting it would show.
  dir.Write("MENU.###", "%kept\r\n");
  const struct stat before = StatusOf("MENU.MDF");
  ASSERT_EQ(RunZormel({"menu"}).exit_code, 0);
  EXPECT_EQ(dir.Read("MENU.MDF"), kTidy);
  // A new inode: the changed menu is another file under the old name.
  EXPECT_NE(StatusOf("MENU.MDF").st_ino, before.st_ino);
  EXPECT_EQ(dir.Read("MENU.###"), "%kept\r\n");
  EXPECT_FALSE(dir.Exists("MENU.WRK"));
}

TEST(UnchangedRewrite, ALinkedOrReadOnlyMenuFileIsLeftAsItStands) {
  const TempDir dir;
  fs::create_directory("real");
  dir.Write("real/office.txt", kTidy);
  // The backup for the linked menu lies beside the link's target and bears the target's stem, not
  // OFFICE.
  dir.Write("real/office.###", kTidy);
  fs::create_symlink("real/office.txt", "OFFICE.MDF");
  dir.Write("RO.MDF", kTidy);
  dir.Write("RO.###", kTidy);
  ASSERT_EQ(::chmod("RO.MDF", 0444), 0);
  const struct stat linked = StatusOf("real/office.txt");
  const struct stat read_only = StatusOf("RO.MDF");
  const ProcessResult result = RunZormel({"office", "ro"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink("OFFICE.MDF"));
  EXPECT_TRUE(SameFileAndDate(linked, StatusOf("real/office.txt")));
  EXPECT_TRUE(SameFileAndDate(read_only, StatusOf("RO.MDF")));
  EXPECT_FALSE(dir.Exists("real/office.wrk"));
  EXPECT_FALSE(dir.Exists("RO.WRK"));
}

}  // namespace
}  // namespace zormel::testing
