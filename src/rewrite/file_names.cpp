/*
 * Builds all three names by text operations alone; the backup's name is cut from the finished work
 * name.
 */
#include "rewrite/file_names.hpp"

#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite {

using textfile::Find;
using textfile::Join;
using textfile::LeftPart;

void DeriveFileNames(std::string& file_name, std::string& work_name, std::string& backup_name) {
  const int p = Find(1, file_name, ".MDF");
  if (p > 0) {
    work_name = Join(LeftPart(file_name, p - 1), ".WRK");
  } else {
    work_name = Join(file_name, ".WRK");
    file_name = Join(file_name, ".MDF");
  }
  // Cutting three characters keeps the dot: MENU.WRK gives "MENU.", then MENU.###.
  backup_name = Join(LeftPart(work_name, static_cast<int>(work_name.size()) - 3), "###");
}

}  // namespace zormel::rewrite
