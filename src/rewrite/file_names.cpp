#include "rewrite/file_names.hpp"

#include <string_view>

#include "dos/text_ops.hpp"

namespace zormel::rewrite {
namespace {

using dos::Find;
using dos::IsLowerCase;
using dos::Join;
using dos::LeftPart;
using dos::UpperCase;

// Where the file name starts, after the directories before it; DOS separates them with "\",
// Linux with "/".
int FileNameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 1 : static_cast<int>(separator) + 2;
}

// ".WRK" with the case of each letter of the menu file's ".MDF": ".mdf" gives ".wrk".
std::string WorkExtensionLike(std::string_view menu_extension) {
  std::string work = ".WRK";
  for (std::size_t i = 1; i < work.size(); ++i) {
    if (IsLowerCase(menu_extension[i])) work[i] += 'a' - 'A';
  }
  return work;
}

}  // namespace

void DeriveFileNames(std::string& file_name, std::string& work_name, std::string& backup_name) {
  // A directory such as MENUS.MDF.D holds no extension: only the file name's ".MDF" counts.
  const int p = Find(FileNameStart(file_name), UpperCase(file_name), kMenuFileExtension);
  if (p > 0) {
    work_name = Join(LeftPart(file_name, p - 1),
                     WorkExtensionLike(std::string_view(file_name).substr(p - 1, 4)));
  } else {
    work_name = Join(file_name, ".WRK");
    file_name = Join(file_name, kMenuFileExtension);
  }
  backup_name = Join(LeftPart(work_name, static_cast<int>(work_name.size()) - 3), "###");
}

std::string DosFileName(std::string_view name) {
  const auto start = static_cast<std::size_t>(FileNameStart(name) - 1);
  return Join(name.substr(0, start), UpperCase(name.substr(start)));
}

}  // namespace zormel::rewrite
