#pragma once

#include <string_view>

#include "rewrite/format_line.hpp"
#include "rewrite/menu_table.hpp"

// What each pass makes of one line of a menu file. Lines are told apart by their first byte: "%"
// a title (it starts a menu), "*" a selection, "?" an explanation; every other line, empty lines
// included, is copied unchanged.
namespace zormel::rewrite {

// Pass 1's look at one line: measures a selection for its menu and counts a title. False for a
// line that begins with "#", which ends pass 1.
bool MeasureLine(std::string_view line, MenuTable& menus);

// What pass 1 measures a selection line as: its length after the "*" without its trailing
// blanks; blanks between the "*" and the first word count.
int MeasuredWidth(std::string_view selection_line);

// FormatMenuLine's arguments for a title, explanation or selection; nothing for a line that is
// copied.
struct FormatCall {
  std::string_view kind;
  std::string_view text;
  int width = 0;
  int mode = kCentreMode;
  int limit = 0;
};

// The call for a line of the menu after the `menu_index`-th title, whose widths pass 1 measured
// in `menus`; counts a title in `menu_index`.
bool FormatCallFor(std::string_view line, const MenuTable& menus, int& menu_index,
                   FormatCall& call);

// The same, counting the titles of pass 2 in the table.
inline bool FormatCallFor(std::string_view line, MenuTable& menus, FormatCall& call) {
  return FormatCallFor(line, menus, menus.pass2_MenuIndex, call);
}

}  // namespace zormel::rewrite
