#pragma once

#include <string>
#include <string_view>

namespace zormel::rewrite {

// The extension that makes a file a menu file, in any case.
inline constexpr std::string_view kMenuFileExtension = ".MDF";

// Derives the work file's and the backup's names from the menu file's: MENU and MENU.MDF both
// give MENU.MDF, MENU.WRK and MENU.###. ".MDF" is found in any case anywhere in the file name
// (A.MDFX gives A.WRK, menu.mdf gives menu.wrk), never in the directories before it ("/" and "\"
// both separate them): MENUS.MDF.D/OFFICE gives MENUS.MDF.D/OFFICE.MDF, .WRK and .###.
// Error 5 when a name would grow past the longest text.
void DeriveFileNames(std::string& file_name, std::string& work_name, std::string& backup_name);

// A name in the DOS way for its file name alone: that is upper-cased, the directories before it
// ("/" and "\" both separate them) stay as they are spelt. Error 5 as DeriveFileNames.
std::string DosFileName(std::string_view name);

}  // namespace zormel::rewrite
