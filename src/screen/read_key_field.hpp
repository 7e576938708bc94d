#pragma once

#include <string>

#include "screen/console.hpp"

namespace zormel::screen {

// Reads up to max_length typed characters at row and column, echoing them in the current
// colours. result_code is 1 with the text when Enter ends a non-empty field or the field fills
// up; otherwise text is "" and result_code is the key that ended the empty field: 8 Backspace,
// 9 Tab, 13 Enter, 27 Esc, or an extended key's scan code; 0 for a max_length of 0 or less.
// A paste is taken as its keys typed one after another; those after the key that ends the
// field are dropped.
// Error 5 (before any key is read, text "" and result_code 0 by then) for a position off the
// screen. Throws BreakRequested on Ctrl+Break.
void ReadKeyField(Console& console, int row, int column, int max_length, std::string& text,
                  int& result_code);

}  // namespace zormel::screen
