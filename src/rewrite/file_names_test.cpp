/*
 * Checks, over tables of names, how the work and backup names come from a menu file's name and how
 * a name is upper-cased in the DOS way. Both must leave the directories in front as they are,
 * whichever separator ends them. The last test covers a name with no room for an extension.
 */
#include "rewrite/file_names.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"

namespace zormel::rewrite {
namespace {

TEST(DeriveFileNames, WorkAndBackupNamesFollowTheMenuFile) {
  struct Case {
    std::string given, file, work, backup;
  };
  // For A.MDF/B.MDFX the search starts at position 7, behind the separator, and finds ".MDF" at 8,
  // so the first seven characters are kept and ".WRK" follows. A.MDF/ leaves no file name to
  // search, so the extension is added.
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
      // A Linux spelling from the command line: the work file follows the extension's case.
      {"menu.mdf", "menu.mdf", "menu.wrk", "menu.###"},
      {"a+b/Office.Mdf", "a+b/Office.Mdf", "a+b/Office.Wrk", "a+b/Office.###"},
  };
  for (const auto& c : cases) {
    std::string file = c.given, work, backup;
    DeriveFileNames(file, work, backup);
    EXPECT_EQ(file, c.file) << c.given;
    EXPECT_EQ(work, c.work) << c.given;
    EXPECT_EQ(backup, c.backup) << c.given;
  }
}

TEST(DosFileName, OnlyTheFileNameIsUpperCased) {
  struct Case {
    std::string given, dos;
  };
  const Case cases[] = {
      {"menu", "MENU"},
      {"a+b/office", "a+b/OFFICE"},
      {"Menus.d\\x.mdf", "Menus.d\\X.MDF"},
      {"/srv/Menus/", "/srv/Menus/"},
      // Only ASCII letters change.
      {"\xc3\xa9t\xc3\xa9/\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9/\xc3\xa9T\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(DosFileName(c.given), c.dos) << c.given;
}

TEST(DeriveFileNames, ANameAtTheLongestTextCannotGrow) {
  for (const std::string directory : {"", "D.MDF/"}) {
    // Two characters short of the limit in either round, so adding the four of ".MDF" goes past
    // it. With D.MDF/ in front, taking the directory's ".MDF" for the extension would shorten the
    // name and nothing would be thrown.
    std::string file = directory + std::string(dos::kMaxTextLength - 2 - directory.size(), 'N');
    std::string work, backup;
    EXPECT_THROW(DeriveFileNames(file, work, backup), dos::Failure) << directory;
  }
}

}  // namespace
}  // namespace zormel::rewrite
