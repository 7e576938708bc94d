#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "files/channels.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/menu_table.hpp"

// The two passes over a menu file. Lines are told apart by their first byte: "%" a title (it
// starts a menu), "*" a selection, "?" an explanation; every other line, empty lines included,
// is copied unchanged.
namespace zormel::rewrite {

// Opens the menu file for reading and clears the table. The errors of OpenForReading.
void OpenMenuFile(const std::string& file_name, MenuTable& menus, files::Channels& channels);

// Pass 1: measures every selection for its menu and counts the titles, up to the end of the
// file or the first line that begins with "#". The errors of reading a line.
void MeasureMenus(MenuTable& menus, files::Channels& channels);

// What pass 1 measures a selection line as: its length after the "*" without its trailing
// blanks; blanks between the "*" and the first word count.
int MeasuredWidth(std::string_view selection_line);

// Pass 2's files: the menu file read again from its start, the work file opened for writing.
struct WorkFilePass {
  files::TextReader& menu_file;
  files::TextWriter& work_file;
};

// Closes and reopens the menu file and opens the work file as a new file: whatever stood at its
// name is removed first, never written into. The work file takes the menu file's permissions.
// The errors of closing and opening.
WorkFilePass StartWorkFile(const std::string& file_name, const std::string& work_name,
                           files::Channels& channels);

// FormatMenuLine's arguments for a title, explanation or selection; nothing for a line that is
// copied. Counts the titles of pass 2.
struct FormatCall {
  std::string_view kind;
  std::string_view text;
  int width = 0;
  LineMode mode = LineMode::kCentre;
  int limit = 0;
};
bool FormatCallFor(std::string_view line, MenuTable& menus, FormatCall& call);

// Pass 2: writes every line of the menu file to the work file, titles, selections and
// explanations through FormatMenuLine, the rest copied. `call_routine` is handed each call of
// the routine, as its arguments and as a callable that makes it, and runs it under the caller's
// rules for routines. The errors of closing, opening, reading and writing.
template <typename CallRoutine>
void WriteWorkFile(const std::string& file_name, const std::string& work_name, MenuTable& menus,
                   files::Channels& channels, CallRoutine&& call_routine) {
  const WorkFilePass pass = StartWorkFile(file_name, work_name, channels);
  FormatCall call;
  while (!pass.menu_file.AtEndOfFile()) {
    const std::string_view raw = pass.menu_file.ReadTextLine();
    if (FormatCallFor(raw, menus, call)) {
      call_routine(std::as_const(call), [&] {
        FormatMenuLine(call.kind, call.text, call.width, call.mode, call.limit, pass.work_file);
      });
    } else {
      pass.work_file.WriteTextLine({raw});
    }
  }
}

// Closes both files after pass 2, the work file first. The errors of writing it out (61).
void CloseMenuFiles(files::Channels& channels);

}  // namespace zormel::rewrite
