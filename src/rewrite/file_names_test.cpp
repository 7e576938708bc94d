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
      // ".MDF" counts in the file name only, never in the directories before it.
      {"MENUS.MDF.D/OFFICE", "MENUS.MDF.D/OFFICE.MDF", "MENUS.MDF.D/OFFICE.WRK",
       "MENUS.MDF.D/OFFICE.###"},
      {"A.MDF.D\\X", "A.MDF.D\\X.MDF", "A.MDF.D\\X.WRK", "A.MDF.D\\X.###"},
      {"A.MDF\\B.MDF/Y.MDF", "A.MDF\\B.MDF/Y.MDF", "A.MDF\\B.MDF/Y.WRK", "A.MDF\\B.MDF/Y.###"},
      {"A.MDF/B.MDFX", "A.MDF/B.MDFX", "A.MDF/B.WRK", "A.MDF/B.###"},
      {"A.MDF/", "A.MDF/.MDF", "A.MDF/.WRK", "A.MDF/.###"},
      {"menu.mdf", "menu.mdf.MDF", "menu.mdf.WRK", "menu.mdf.###"},
  };
  for (const auto& c : cases) {
    std::string file = c.given, work, backup;
    DeriveFileNames(file, work, backup);
    EXPECT_EQ(file, c.file) << c.given;
    EXPECT_EQ(work, c.work) << c.given;
    EXPECT_EQ(backup, c.backup) << c.given;
  }
}

TEST(DeriveFileNames, ANameAtTheLongestTextCannotGrow) {
  for (const std::string directory : {"", "D.MDF/"}) {
    std::string file =
        directory + std::string(textfile::kMaxTextLength - 2 - directory.size(), 'N');
    std::string work, backup;
    EXPECT_THROW(DeriveFileNames(file, work, backup), textfile::Failure) << directory;
  }
}

}  // namespace
}  // namespace zormel::rewrite
