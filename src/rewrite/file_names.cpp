#include "rewrite/file_names.hpp"

#include <string_view>

#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite {
namespace {

using textfile::Find;
using textfile::Join;
using textfile::LeftPart;

// Where the file name starts, after the directories before it; DOS separates them with "\",
// Linux with "/".
int FileNameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 1 : static_cast<int>(separator) + 2;
}

}  // namespace

void DeriveFileNames(std::string& file_name, std::string& work_name, std::string& backup_name) {
  // A directory such as MENUS.MDF.D holds no extension: only the file name's ".MDF" counts.
  const int p = Find(FileNameStart(file_name), file_name, ".MDF");
  if (p > 0) {
    work_name = Join(LeftPart(file_name, p - 1), ".WRK");
  } else {
    work_name = Join(file_name, ".WRK");
    file_name = Join(file_name, ".MDF");
  }
  backup_name = Join(LeftPart(work_name, static_cast<int>(work_name.size()) - 3), "###");
}

}  // namespace zormel::rewrite
