// A menu file in a directory whose name holds ".MDF", run as a shell runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// A title of one letter, and the rewrite that centres it.
std::string Untidy(char letter) { return std::string("%") + letter + "\n"; }
std::string Rewritten(char letter) {
  return "%" + std::string(34, ' ') + letter + std::string(35, ' ') + "\r\n";
}

TEST(DirectoryNames, OnlyTheFileNameHoldsTheExtensionAndTheBackupStaysBesideIt) {
  const TempDir dir;
  std::filesystem::create_directory("menus.mdf.d");
  std::filesystem::create_directory("a.mdf.d");
  // An extensionless file that the old rule took for the menu file.
  dir.Write("menus.mdf.d/office", "not a menu\n");
  struct Case {
    std::string argument, menu_file, backup;
    char title;
  };
  const Case cases[] = {
      {"menus.mdf.d/office", "menus.mdf.d/office.mdf", "menus.mdf.d/office.###", 'O'},
      {"a.mdf.d/x", "a.mdf.d/X.MDF", "a.mdf.d/X.###", 'X'},
      {"a.mdf.d/y", "a.mdf.d/Y.MDF", "a.mdf.d/Y.###", 'Y'},
      {"a.mdf.d\\z.mdf", "a.mdf.d/Z.MDF", "a.mdf.d/Z.###", 'Z'},
  };
  for (const Case& c : cases) dir.Write(c.menu_file, Untidy(c.title));
  for (const Case& c : cases) {
    const ProcessResult result = RunZormel({c.argument});
    EXPECT_EQ(result.exit_code, 0) << c.argument;
    EXPECT_EQ(result.out + result.err, "") << c.argument;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(dir.Read(c.menu_file), Rewritten(c.title)) << c.argument;
    EXPECT_EQ(dir.Read(c.backup), Untidy(c.title)) << c.argument;
  }
  EXPECT_EQ(dir.Read("menus.mdf.d/office"), "not a menu\n");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    left.insert(std::filesystem::relative(entry.path(), dir.path()).string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"a.mdf.d", "a.mdf.d/X.###", "a.mdf.d/X.MDF",
                                         "a.mdf.d/Y.###", "a.mdf.d/Y.MDF", "a.mdf.d/Z.###",
                                         "a.mdf.d/Z.MDF", "menus.mdf.d", "menus.mdf.d/office",
                                         "menus.mdf.d/office.###", "menus.mdf.d/office.mdf"}));
}

}  // namespace
}  // namespace zormel::testing
