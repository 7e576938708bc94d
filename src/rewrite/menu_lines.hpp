#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "dos/text_ops.hpp"
#include "files/line_kinds.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/menu_table.hpp"

// What each pass makes of one line of a menu file. Lines are told apart by their first byte: "%"
// a title (it starts a menu), "*" a selection, "?" an explanation; every other line, empty lines
// included, is copied unchanged.
namespace zormel::rewrite {

// The lines pass 1 looks at: every other line leaves the table as it is.
inline constexpr files::LineKinds kMeasuredLines("#%*");
// The lines pass 2 makes anew: every other line is copied as it stands.
inline constexpr files::LineKinds kFormattedLines("%*?");

// What pass 1 measures a selection line as: its length after the "*" without its trailing
// blanks; blanks between the "*" and the first word count.
inline int MeasuredWidth(std::string_view selection_line) {
  // Pass 2 drops the leading blanks, so no text before the first "#" line is ever longer than
  // its menu's width.
  return static_cast<int>(dos::RemoveTrailingBlanks(selection_line).size()) - 1;
}

// Pass 1's look at one line: measures a selection for its menu and counts a title. False for a
// line that begins with "#", which ends pass 1. Inline: it is the whole of pass 1's work.
inline bool MeasureLine(std::string_view line, MenuTable& menus) {
  if (line.empty()) return true;
  switch (line.front()) {
    case '#':
      return false;
    case '%':
      ++menus.pass1_MenuIndex;
      if (menus.MenuWidth.size() <= static_cast<std::size_t>(menus.pass1_MenuIndex)) {
        menus.MenuWidth.resize(static_cast<std::size_t>(menus.pass1_MenuIndex) + 1, 0);
      }
      return true;
    case '*': {
      const auto n = static_cast<std::int16_t>(MeasuredWidth(line));
      std::int16_t& width = menus.MenuWidth[static_cast<std::size_t>(menus.pass1_MenuIndex)];
      width = std::max(width, n);
      return true;
    }
    default:
      return true;
  }
}

// FormatMenuLine's arguments for a title, explanation or selection; nothing for a line that is
// copied.
struct FormatCall {
  std::string_view kind;
  std::string_view text;
  int width = 0;
  LineMode mode = LineMode::kCentre;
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

// Pass 2's writing of one line: a title, explanation or selection through FormatMenuLine, run
// by `call_routine` (see WriteWorkFile), any other line copied; counts a title in the table.
template <typename LineSink, typename CallRoutine>
void WriteMenuLine(std::string_view line, MenuTable& menus, LineSink& work_file,
                   CallRoutine&& call_routine) {
  FormatCall call;
  if (FormatCallFor(line, menus, call)) {
    call_routine(std::as_const(call), [&] {
      FormatMenuLine(call.kind, call.text, call.width, call.mode, call.limit, work_file);
    });
  } else {
    work_file.WriteTextLine({line});
  }
}

}  // namespace zormel::rewrite
