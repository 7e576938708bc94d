#pragma once

#include <vterm.h>

namespace zormel::testing {

// The PC text palette number (0 black ... 15 white) of a colour that libvterm keeps for a cell.
// Palette indices 0 to 15 are the terminal's (ANSI order: 1 red, 4 blue) and are turned into the
// PC's order (1 blue, 4 red); 24-bit colours and the colours 16 to 255 of the
// 256-colour palette go to the nearest of the 16 CGA colours, so a terminal that is sent exact
// CGA colours reads back the same numbers. `fallback` stands for the terminal's default colour.
int CgaColour(const VTermColor& colour, int fallback);

}  // namespace zormel::testing
