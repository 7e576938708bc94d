#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/channels.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/menu_lines.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/pieces/piece_plan.hpp"
#include "rewrite/pieces/write_in_pieces.hpp"

// The two passes over a menu file (see menu_lines.hpp for what they make of each line). A large
// file is worked on in pieces by helper threads, with the outcome of the line-by-line pass.
namespace zormel::rewrite {

// Opens the menu file for reading and clears the table. The errors of OpenForReading.
void OpenMenuFile(const std::string& file_name, MenuTable& menus, files::Channels& channels);

// Pass 1: measures every selection for its menu and counts the titles, up to the end of the
// file or the first line that begins with "#". The errors of reading a line.
void MeasureMenus(MenuTable& menus, files::Channels& channels);

// Pass 1 in this thread, line by line.
void MeasureLineByLine(MenuTable& menus, files::TextReader& menu_file);

// Pass 2's files: the menu file read again from its start, the work file opened for writing;
// and how the pass is shared out.
struct WorkFilePass {
  files::TextReader& menu_file;
  files::TextWriter& work_file;
  pieces::PiecePlan plan;
};

// Closes and reopens the menu file and opens the work file as a new file: whatever stood at its
// name is removed first, never written into. The work file takes the menu file's permissions.
// The errors of closing and opening.
WorkFilePass StartWorkFile(const std::string& file_name, const std::string& work_name,
                           files::Channels& channels);

// Pass 2 in this thread, line by line.
template <typename CallRoutine>
void WriteLineByLine(files::TextReader& menu_file, files::TextWriter& work_file, MenuTable& menus,
                     CallRoutine&& call_routine) {
  while (!menu_file.AtEndOfFile()) {
    int copied = 0;
    const std::string_view plain = menu_file.PassPlainLines(kFormattedLines, copied);
    if (!plain.empty()) {
      // Line by line, the line that failed had been read and was being written.
      work_file.WriteLines(
          plain, [&](std::size_t line) { menu_file.CountLinesRead(static_cast<int>(line) + 1); });
      menu_file.CountLinesRead(copied);
      continue;
    }
    WriteMenuLine(menu_file.ReadTextLine(), menus, work_file, call_routine);
  }
}

// Pass 2: writes every line of the menu file to the work file, titles, selections and
// explanations through FormatMenuLine, the rest copied; counts the titles. `call_routine` is
// handed each call of the routine, as its arguments and as a callable that makes it, and runs it
// under the caller's rules for routines. The errors of closing, opening, reading and writing.
template <typename CallRoutine>
void WriteWorkFile(const std::string& file_name, const std::string& work_name, MenuTable& menus,
                   files::Channels& channels, CallRoutine&& call_routine) {
  const WorkFilePass pass = StartWorkFile(file_name, work_name, channels);
  if (!pieces::WriteWorkFileInPieces(pass.menu_file, pass.work_file, menus,
                                     pieces::RoutineCaller(call_routine), pass.plan)) {
    WriteLineByLine(pass.menu_file, pass.work_file, menus, call_routine);
  }
}

// Closes both files after pass 2, the work file first. The errors of writing it out (61).
void CloseMenuFiles(files::Channels& channels);
// CloseMenuFiles with the work file's sync and close left to the sync handed back.
std::unique_ptr<files::PendingSync> CloseMenuFilesLeavingSync(files::Channels& channels);

}  // namespace zormel::rewrite
