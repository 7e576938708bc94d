#pragma once

#include "screen/cell_screen.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::screen {

// How a cell shows on a terminal without colours, so that every distinction the colour screen
// makes stays visible:
// - a background beyond blue (the boxes: green, cyan, red ...) in reverse video, against the
//   blue ground, which shows plain;
// - a black background (shadows, the key box) underlined, to stand out from both; light grey
//   on black, the PC's plain text (the reports), stays plain;
// - bright characters bold, and light cyan ones (hot keys, the arrow, typed names) underlined
//   as well, against the yellow text around them;
// - blinking characters blinking.
// A blank cell shows no character, so only its background counts.
Rendition MonochromeRendition(const Cell& cell);

}  // namespace zormel::screen
