#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The shape of a DOS directory listing, in which every file has a line with its name stem in
// columns 1 to 8 (padded with blanks), a blank in column 9 and its extension from column 10.
namespace zormel::run {

// An entry of the directory as its listing shows it.
struct ListedEntry {
  std::string name;  // as spelt on disk
  bool is_directory = false;
  bool is_regular = false;
  std::uintmax_t size = 0;
  std::time_t modified = 0;
  // Whether a DOS name reaches it (see DosDirectory).
  bool reached_by_dos_name = true;
};

// Hands the lines of a listing of `directory` to `write` one by one: headings, a line per entry
// ("." and ".." first, then the others by name) and a summary with the free bytes. Hidden (dot)
// files and names with control characters are left out. Every regular file whose extension is MDF
// in any case has a line from which the column rule of step 60 (ListedMenuName) takes exactly its
// stem (spelt as on disk, in lower case where it holds "MDF"; a long one whole), unless no DOS
// name leads back to it: one that does not reach it, a stem with blanks at its ends or holding
// ".MDF", a drive or a directory. No other line gives the rule a name.
void FormatDosListing(std::vector<ListedEntry> entries, const std::filesystem::path& directory,
                      std::uintmax_t free_bytes,
                      const std::function<void(const std::string&)>& write);

}  // namespace zormel::run
