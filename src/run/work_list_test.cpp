/*
 * Checks which menu name ListedMenuName takes from one line of a DOS directory listing, or that it
 * takes none. The lines run from blank and header lines through files and subdirectories to the
 * closing summaries, and each goes through the one parameterised test body below. The expected
 * names follow from position and text alone: upper-case MDF counts from column 10 on, even in a
 * header or subdirectory line, and the name comes without the blanks around it.
 */
#include "run/work_list.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.hpp"

namespace zormel::run {
namespace {

struct ListingLine {
  std::string name;
  std::string line;
  // nullopt stands for a line that yields no name, which the comparison keeps apart from an empty
  // name.
  std::optional<std::string> menu_name;
};

class ListedMenuNameTest : public ::testing::TestWithParam<ListingLine> {};

// "MDFLIST  MDF" has MDF at column 1 and again at column 10; the first is too early to count, so
// the name is MDFLIST. "XMDF     TXT" has it at column 2 alone and yields nothing.
TEST_P(ListedMenuNameTest, TakesTheTextBeforeTheFirstMdfFromColumnTen) {
  EXPECT_EQ(ListedMenuName(GetParam().line), GetParam().menu_name);
}

// Lines as the DOS listing command writes them.
INSTANTIATE_TEST_SUITE_P(
    DosListing, ListedMenuNameTest,
    ::testing::Values(
        ListingLine{"BlankLine", "", std::nullopt},
        ListingLine{"VolumeLabel", " Volume in drive C is MS-DOS_6", std::nullopt},
        ListingLine{"SerialNumber", " Volume Serial Number is 1A2B-3C4D", std::nullopt},
        ListingLine{"Directory", " Directory of C:\\MENUS", std::nullopt},
        ListingLine{"DirectoryNamedMdf", " Directory of C:\\MDFFILES", "Directory of C:\\"},
        ListingLine{"VolumeLabelWithMdf", " Volume in drive D is MDF_DISK", "Volume in drive D is"},
        ListingLine{"Dot", ".            <DIR>        03-12-94   9:05a", std::nullopt},
        ListingLine{"SubDirectory", "UTILS        <DIR>        03-12-94   9:05a", std::nullopt},
        ListingLine{"SubDirectoryWithMdfExtension", "OLD      MDF  <DIR>        03-12-94   9:05a",
                    "OLD"},
        ListingLine{"MenuFile", "MENU     MDF         1,234 03-12-94   9:05a", "MENU"},
        ListingLine{"EightCharacterStem", "ACCOUNTS MDF           812 03-12-94   9:05a",
                    "ACCOUNTS"},
        ListingLine{"OneCharacterStem", "A        MDF            40 03-12-94   9:05a", "A"},
        ListingLine{"ShortAlias", "AVERYV~1 MDF           512 03-12-94   9:05a", "AVERYV~1"},
        ListingLine{"StemStartingWithMdf", "MDFLIST  MDF           300 03-12-94   9:05a",
                    "MDFLIST"},
        ListingLine{"MdfInStemOnly", "XMDF     TXT           300 03-12-94   9:05a", std::nullopt},
        ListingLine{"WorkListItself", "PELTOX   WRK             0 03-12-94   9:05a", std::nullopt},
        ListingLine{"LowerCaseExtension", "menu     mdf         1,234 03-12-94   9:05a",
                    std::nullopt},
        ListingLine{"LongStemWrittenWhole", "AVERYVERYLONGNAME MDF         512 03-12-94   9:05a",
                    "AVERYVERYLONGNAME"},
        ListingLine{"ShorterThanTwelve", "MENU     MD", std::nullopt},
        ListingLine{"FilesSummary", "        5 file(s)          2,898 bytes", std::nullopt},
        ListingLine{"FreeSummary", "                       12,345,678 bytes free", std::nullopt}),
    testing::CaseName());

}  // namespace
}  // namespace zormel::run
