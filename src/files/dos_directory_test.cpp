#include "files/dos_directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

using dos::Failure;
using dos::UpperCase;

// Names written as files; a name starting with "->" is a link to nowhere under the rest.
using Entries = std::vector<std::string>;

void Make(const testing::TempDir& dir, const std::filesystem::path& folder,
          const Entries& entries) {
  std::filesystem::create_directory(folder);
  for (const std::string& entry : entries) {
    if (entry.starts_with("->")) {
      ASSERT_EQ(::symlink("nowhere", (folder / entry.substr(2)).c_str()), 0) << entry;
    } else {
      dir.Write((folder / entry).string(), "");
    }
  }
}

struct ReachCase {
  Entries entries;
  std::string name;
  std::optional<std::string> reached;
};

std::optional<std::string> NameReached(DosDirectory& directory, const std::string& name) {
  const auto reached = directory.EntryReachedBy(name);
  if (!reached) return std::nullopt;
  return reached->name;
}

TEST(DosDirectory, ANameReachesItsOwnSpellingElseItsOnlyTwin) {
  const std::vector<ReachCase> cases = {
      {{"menu.mdf"}, "MENU.MDF", "menu.mdf"},
      {{"Menu.Mdf", "other.mdf"}, "menu.MDF", "Menu.Mdf"},
      {{"MENU.MDF", "menu.mdf"}, "MENU.MDF", "MENU.MDF"},
      {{"MENU.MDF", "menu.mdf"}, "menu.mdf", "menu.mdf"},
      {{"Menu.mdf", "menu.mdf"}, "MENU.MDF", std::nullopt},
      {{}, "MENU.MDF", std::nullopt},
      {{"menu.mdf"}, "MENU.WRK", std::nullopt},
      // Only ASCII letters have a case: É and é are different bytes.
      {{"\xC3\xA9t\xC3\xA9.mdf"}, "\xC3\x89T\xC3\x89.MDF", std::nullopt},
      {{"\xC3\xA9t\xC3\xA9.mdf"}, "\xC3\xA9T\xC3\xA9.MDF", "\xC3\xA9t\xC3\xA9.mdf"},
      // A link is an entry whether or not it leads anywhere.
      {{"->BROKEN.MDF", "broken.mdf"}, "BROKEN.MDF", "BROKEN.MDF"},
      {{"->gone.mdf"}, "GONE.MDF", "gone.mdf"},
      {{}, ".", "."},
      {{}, "..", ".."},
  };
  for (const ReachCase& c : cases) {
    const testing::TempDir dir;
    Make(dir, "folder", c.entries);
    DirectoryHandles handles;
    DosDirectory folder(handles, "folder");
    const auto reached = folder.EntryReachedBy(c.name);
    EXPECT_EQ(reached ? std::optional(reached->name) : std::nullopt, c.reached) << c.name;
    if (!reached || c.name == "." || c.name == "..") continue;
    // What the look that found the entry saw is the entry itself, a link not followed.
    struct stat entry {};
    ASSERT_EQ(::lstat(("folder/" + reached->name).c_str(), &entry), 0) << c.name;
    ASSERT_TRUE(reached->status.has_value()) << c.name;
    EXPECT_EQ(reached->status->st_ino, entry.st_ino) << c.name;
    EXPECT_EQ(S_ISLNK(reached->status->st_mode), S_ISLNK(entry.st_mode)) << c.name;
  }
}

// The two questions must never part: the scan says a DOS name reaches an entry exactly when
// asking for that name (in upper case, as every DOS name is) gives that entry.
TEST(DosDirectory, TheScanSaysWhatEachDosNameReaches) {
  const std::vector<Entries> directories = {
      {"menu.mdf", "MENU.WRK", "notes.txt"},
      {"TWIN.MDF", "twin.mdf", "Twin.Mdf", "pair.mdf", "Pair.mdf"},
      {"->BROKEN.MDF", "broken.mdf", "->gone.mdf", ".hidden.mdf", ".HIDDEN.MDF"},
      {"\xC3\xA9t\xC3\xA9.mdf", "\xC3\x89T\xC3\x89.MDF", "Mixed.Mdf", "a.mdf.mdf"},
  };
  for (const Entries& entries : directories) {
    const testing::TempDir dir;
    Make(dir, ".", entries);
    DirectoryHandles handles;
    DosDirectory current(handles, "");
    std::set<std::string> scanned;
    for (const DosDirectory::Entry& entry : current.Scan()) {
      scanned.insert(entry.name);
      const bool reached = NameReached(current, UpperCase(entry.name)) == entry.name;
      EXPECT_EQ(entry.reached_by_dos_name, reached) << entry.name;
    }
    std::set<std::string> expected(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      if (entry.starts_with("->")) {
        expected.erase(entry);
        expected.insert(entry.substr(2));
      }
    }
    expected.insert({".", ".."});
    EXPECT_EQ(scanned, expected);
  }
}

TEST(DosDirectory, AScanOfWhatIsNoDirectoryFailsWhereALookupFindsNothing) {
  const testing::TempDir dir;
  dir.Write("plain", "");
  DirectoryHandles handles;
  DosDirectory plain(handles, "plain");
  EXPECT_THROW(plain.Scan(), Failure);
  EXPECT_EQ(NameReached(plain, "MENU.MDF"), std::nullopt);
  EXPECT_TRUE(plain.SpellingsOf("MENU.MDF").empty());
}

}  // namespace
}  // namespace zormel::files
