#pragma once

#include <filesystem>
#include <string>

namespace zormel::cli {

// The file a look (--check, --diff) judges after its run has read `file_name`, the name that
// run resolved: the menu file itself (a link stands for the file it finally points to) and the
// name the look shows for it (as spelt on disk, in the directory as the user wrote it, a link
// as the link's own name). Throws the resolver's Failure when the name no longer leads there.
struct LookedAtFile {
  std::filesystem::path menu_file;
  std::string shown_name;
};

LookedAtFile FindLookedAtFile(const std::string& file_name);

}  // namespace zormel::cli
