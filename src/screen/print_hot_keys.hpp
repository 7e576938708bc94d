#pragma once

#include <string_view>

#include "screen/console.hpp"

namespace zormel::screen {

// Writes text at the cursor with what stands between "{" and "}" in the hot-key colour and the
// rest, braces included, in the text colour, which stays set. Option "N" writes the text as it
// is in the current colours. Error 5 when a stray "}" stands before a later "{" (the text up to
// that "{" is written by then), and for a colour out of range.
void PrintHotKeys(Console& console, int hot_key_colour, std::string_view text, int text_colour,
                  std::string_view option);

}  // namespace zormel::screen
