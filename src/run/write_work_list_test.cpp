/*
 * Writes real listings with WriteWorkList in a temporary directory and checks them as text. A test
 * sets up files first, then calls WriteListing, which runs the writer, reads the work list back
 * from the current directory and splits it into lines. Two tests also pass the lines to
 * ListedMenuName, so writer and reader are held to the same column layout.
 */
#include "run/write_work_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/directory_calls.hpp"
#include "rewrite/lock_patience.hpp"
#include "run/work_list.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

// Cuts at CR LF, and text after the last CR LF gives no line: "a\r\nb\r\n" gives "a" and "b" and
// ends with start at 6, the size of the text. A cut-off last line leaves start short of the size
// and fails the check below.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
  return lines;
}

// The result points into the given vector, so that vector must outlive it. Null when no line
// starts that way.
const std::string* LineStartingWith(const std::vector<std::string>& lines, std::string_view start) {
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return line.starts_with(start); });
  return found == lines.end() ? nullptr : &*found;
}

class OwnListingTest : public ::testing::Test {
 protected:
  std::vector<std::string> WriteListing() {
    WriteWorkList(channels_);
    // Read from the current directory, which a test may have moved into a folder of the temporary
    // one.
    const auto folder = std::filesystem::relative(std::filesystem::current_path(), dir_.path());
    return LinesOf(dir_.Read((folder / kWorkListName).string()));
  }

  testing::TempDir dir_;
  files::DirectoryCalls directory_calls_;
  // Built from directory_calls_, which therefore has to be declared before it.
  files::Channels channels_{directory_calls_, rewrite::kLockPatience};
};

TEST_F(OwnListingTest, ListsTheDirectoryInTheShapeOfADosListing) {
  dir_.Write("menu.mdf", "0123456789");
  dir_.Write("averyverylongname.mdf", "");
  dir_.Write(".hidden.mdf", "");
  dir_.Write("notes.txt", std::string(1234, 'x'));
  dir_.Write("xmdf.txt", "");
  std::filesystem::create_directory("sub");

  const std::vector<std::string> lines = WriteListing();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], " Volume in drive C has no label");
  EXPECT_EQ(lines[2], " Directory of " + dir_.path().string());
  EXPECT_EQ(lines[3], "");

  const std::string* menu = LineStartingWith(lines, "menu     MDF ");
  ASSERT_NE(menu, nullptr);
  // The size is right-aligned in the 14 characters from column 13: 12 blanks and "10" here, 9
  // blanks and "1,234" for the notes.
  EXPECT_EQ(menu->substr(12, 14), std::string(12, ' ') + "10");
  // A stem of 17 characters pushes "MDF" out to column 19, which the column rule still accepts
  // because it lies beyond column 10.
  EXPECT_NE(LineStartingWith(lines, "averyverylongname MDF "), nullptr);
  ASSERT_NE(LineStartingWith(lines, "NOTES    TXT "), nullptr);
  EXPECT_EQ(LineStartingWith(lines, "NOTES    TXT ")->substr(12, 14),
            std::string(9, ' ') + "1,234");
  const std::string* sub = LineStartingWith(lines, "SUB          ");
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub->find("<DIR>"), std::string::npos);
  // Made before the listing, as the interpreter makes it, so still empty.
  const std::string* work_list = LineStartingWith(lines, "PELTOX   WRK ");
  ASSERT_NE(work_list, nullptr);
  EXPECT_EQ(work_list->substr(12, 14), std::string(13, ' ') + "0");
  EXPECT_EQ(LineStartingWith(lines, ".HIDDEN"), nullptr);

  std::set<std::string> menu_names;
  for (const std::string& line : lines) {
    if (const auto name = ListedMenuName(line)) menu_names.insert(*name);
  }
  // "xmdf.txt" gives no name: its "MDF" begins at column 2, in front of the first column that
  // counts.
  EXPECT_EQ(menu_names, (std::set<std::string>{"averyverylongname", "menu"}));

  // The five are the two menu files, the two text files and the work list itself; the folder and
  // the hidden file are not counted. Their sizes add up to 10 + 1234 = 1244.
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("        5 file(s) "));
  EXPECT_TRUE(lines[lines.size() - 2].ends_with(" 1,244 bytes"));
  EXPECT_TRUE(lines.back().ends_with(" bytes free"));
}

// The work list's column rule must give back exactly the stem of every menu file a DOS name
// leads back to, and nothing for anything else.
TEST_F(OwnListingTest, TheColumnRuleGivesBackExactlyTheMenuFiles) {
  // The directory's own name, in a heading, must not count either.
  std::filesystem::create_directory("IN_MDF_FOLDER");
  // From here on plain relative names land in this folder, while dir_.Write still needs the folder
  // in front.
  std::filesystem::current_path("IN_MDF_FOLDER");
  for (const char* name :
       {"OLD_STUFF_MDF_BACKUP.MDF", "notes_about_mdf_files.txt", "my menu.mdf", "Mixed.Mdf",
        "MDFLIST.MDF", "a.mdf.mdf", " lead.mdf", "trail .mdf", "x.txt", "TWIN.MDF", "twin.mdf",
        "pair.mdf", "Pair.mdf", "MDF", "XMDF.TXT", "back\\slash.mdf", "c:drive.mdf"}) {
    dir_.Write(std::string("IN_MDF_FOLDER/") + name, "");
  }
  std::filesystem::create_directory("dir.mdf");
  std::filesystem::create_directory("SUB.MDF");
  // A pipe can be looked at but is no regular file, so its extension must not make it a menu file.
  ASSERT_EQ(::mkfifo("pipe.mdf", 0600), 0);
  // stat follows links, so this one counts as the regular file it leads to.
  ASSERT_EQ(::symlink("x.txt", "link.mdf"), 0);
  ASSERT_EQ(::symlink("nowhere", "gone.mdf"), 0);
  // The DOS name reaches the broken link, not its twin.
  ASSERT_EQ(::symlink("nowhere", "BROKEN.MDF"), 0);
  dir_.Write("IN_MDF_FOLDER/broken.mdf", "");

  // A multiset, so that a menu file listed twice would show.
  std::multiset<std::string> menu_names;
  for (const std::string& line : WriteListing()) {
    if (const auto name = ListedMenuName(line)) menu_names.insert(*name);
  }
  // The first stem has to come out in lower case: in upper case its own "MDF" at column 11 would
  // end the name early, as "OLD_STUFF_". Of the twins that differ only in case, at most the one
  // reached by the DOS name is given.
  EXPECT_EQ(menu_names, (std::multiset<std::string>{"old_stuff_mdf_backup", "my menu", "Mixed",
                                                    "mdflist", "TWIN", "link"}));
}

TEST_F(OwnListingTest, AnOldWorkListIsListedOnceAndEmpty) {
  dir_.Write("PELTOX.WRK", "left over from a run that was cut short");
  const std::vector<std::string> lines = WriteListing();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("PELTOX "); }),
            1);
  // Size 0 although the old file had text: the writer drops the old entry and adds its own.
  EXPECT_EQ(LineStartingWith(lines, "PELTOX   WRK ")->substr(12, 14), std::string(13, ' ') + "0");
}

}  // namespace
}  // namespace zormel::run
