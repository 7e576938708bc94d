#pragma once

#include <string>

namespace zormel::rewrite {

// Derives the work file's and the backup's names from the menu file's: MENU and MENU.MDF both
// give MENU.MDF, MENU.WRK and MENU.###. ".MDF" is found anywhere in the name (A.MDFX gives A.WRK).
// Error 5 when a name would grow past the longest text.
void DeriveFileNames(std::string& file_name, std::string& work_name, std::string& backup_name);

}  // namespace zormel::rewrite
