/*
 * Checks the name derivation on plain strings, without files: a table of given names with all
 * three results, then a name too long to extend.
 */
#include "rewrite/file_names.hpp"

#include <gtest/gtest.h>

#include <string>

#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite {
namespace {

TEST(DeriveFileNames, WorkAndBackupNamesFollowTheMenuFile) {
  struct Case {
    std::string given, file, work, backup;
  };
  const Case cases[] = {
      {"MENU", "MENU.MDF", "MENU.WRK", "MENU.###"},
      {"MENU.MDF", "MENU.MDF", "MENU.WRK", "MENU.###"},
      {"A.MDFX", "A.MDFX", "A.WRK", "A.###"},
      {"MY MENU", "MY MENU.MDF", "MY MENU.WRK", "MY MENU.###"},
      {"DIR/SUB.MDF", "DIR/SUB.MDF", "DIR/SUB.WRK", "DIR/SUB.###"},
      {"menu.mdf", "menu.mdf.MDF", "menu.mdf.WRK", "menu.mdf.###"},
  };
  for (const auto& c : cases) {
    // The name is changed in place, so the call gets a copy and c.given stays intact for the
    // messages.
    std::string file = c.given, work, backup;
    DeriveFileNames(file, work, backup);
    EXPECT_EQ(file, c.file) << c.given;
    EXPECT_EQ(work, c.work) << c.given;
    EXPECT_EQ(backup, c.backup) << c.given;
  }
}

TEST(DeriveFileNames, ANameAtTheLongestTextCannotGrow) {
  // Two below the limit plus the four characters of ".WRK" is two over it, so the first Join
  // throws.
  std::string file(textfile::kMaxTextLength - 2, 'N'), work, backup;
  EXPECT_THROW(DeriveFileNames(file, work, backup), textfile::Failure);
}

}  // namespace
}  // namespace zormel::rewrite
