#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rewrite/menu_table.hpp"
#include "rewrite/textfile/channels.hpp"

// The two passes over a menu file. Lines are told apart by their first byte: "%" a title (it
// starts a menu), "*" a selection, "?" an explanation; every other line, empty lines included,
// is copied unchanged.
namespace zormel::rewrite {

// Opens the menu file for reading and clears the table. The errors of OpenForReading.
void OpenMenuFile(const std::string& file_name, MenuTable& menus, textfile::Channels& channels);

// Pass 1: measures every selection for its menu and counts the titles, up to the end of the
// file or the first line that begins with "#". The errors of reading a line.
void MeasureMenus(MenuTable& menus, textfile::Channels& channels);

// How pass 2 has a line formatted: FormatMenuLine's arguments, handed to the caller, which runs
// the routine under its own rules.
using FormatRoutine = std::function<void(std::string_view kind, std::string_view text, int width,
                                         int mode, int limit)>;

// Pass 2: reads the menu file again from its start and writes every line to the work file,
// titles, selections and explanations through format_menu_line, the rest copied. The errors
// of closing, opening, reading and writing.
void WriteWorkFile(const std::string& file_name, const std::string& work_name, MenuTable& menus,
                   textfile::Channels& channels, const FormatRoutine& format_menu_line);

// Closes both files after pass 2, the work file first. The errors of writing it out (61).
void CloseMenuFiles(textfile::Channels& channels);

}  // namespace zormel::rewrite
