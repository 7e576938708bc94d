#pragma once

#include "screen/console.hpp"

namespace zormel::screen {

// A box's corners, frame style (0 none, 1 single line, 2 double line, any other code-0 cells),
// colours, and shadow (1 draws one below and two columns to the right).
struct BoxSpec {
  int top;
  int left;
  int bottom;
  int right;
  int style;
  int background;
  int foreground;
  int shadow;
};

// Draws the filled box, framed one cell inside its edge, and its shadow in shadow_char cells
// (shadow_char, the program's shared ShadowChar, becomes 32 when it is 0). Leaves the box colours
// set. A box of fewer than 3 rows or 4 columns has no room for its frame and draws nothing.
// Error 5 (from the console) for a box or shadow reaching off the screen or a colour out of range;
// what was drawn before the failure stays.
void DrawBox(Console& console, int& shadow_char, const BoxSpec& box);

}  // namespace zormel::screen
