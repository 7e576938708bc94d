#pragma once

#include <array>
#include <optional>
#include <string>

#include "files/file_identity_set.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/rewrite_start.hpp"
#include "run/name_stack.hpp"

namespace zormel::run {

// Everything the program keeps for the whole run, under the names it has always had.
struct ProgramState {
  static constexpr int kFileListSize = 64;
  static constexpr int kHelpLines = 12;

  std::string CommandTail;
  std::string RunMode;
  std::string FileName;
  std::string WorkName;
  std::string BackupName;
  // Entries 1 to FileCount are used; index 0 never is.
  std::array<std::string, kFileListSize + 1> FileList;
  int FileCount = 0;
  // The names of a listing that did not fit in FileList, in the listing's order; FileList is
  // refilled from their end when it runs out (see file_list.hpp).
  NameStack NamesAside;
  // The files an All run has read as menu files or written as their new text: several names may
  // lead to one file (links, hard links), and none is rewritten twice.
  files::FileIdentitySet files_rewritten;
  // What stood under the names of the file being rewritten when its menu file was opened.
  std::optional<rewrite::RewriteStart> rewrite_start;
  // Entries 1 to kHelpLines are used.
  std::array<std::string, kHelpLines + 1> HelpText;
  rewrite::MenuTable menus;
  std::string LineText;
  int ShadowChar = 0;
};

}  // namespace zormel::run
