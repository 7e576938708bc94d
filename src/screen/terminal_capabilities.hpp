#pragma once

#include <string>
#include <vector>

#include "screen/cp437.hpp"
#include "screen/key_decoder.hpp"

namespace zormel::screen {

// What the screen writer and the key decoder need to know of a terminal. The strings are
// terminfo's, parameterised ones in terminfo's notation; "" where the terminal lacks one.
struct TerminalCapabilities {
  std::string cup;    // cursor address
  std::string clear;  // blank everything, cursor to the top left
  std::string sgr0;   // all attributes off
  std::string setaf;  // foreground colour
  std::string setab;  // background colour
  std::string blink;
  std::string bold;
  std::string civis;         // hide the cursor
  std::string cnorm;         // show the cursor
  int colours = 8;           // colors; 16 or more give bright foregrounds of their own
  bool true_colour = false;  // takes 24-bit SGR colours, so CGA colours can be exact
  GlyphSet glyph_set = GlyphSet::kUtf8;
  std::vector<KeySequence> key_sequences;  // key_f1 ... key_dc

  // cup for row 1..kRows (or beyond), column 1..kColumns.
  std::string CursorAddress(int row, int column) const;
  // setaf / setab for an ANSI colour number; "" without colours.
  std::string ForegroundColour(int ansi_colour) const;
  std::string BackgroundColour(int ansi_colour) const;
};

// A plain ANSI terminal with 8 colours, for when terminfo does not know the terminal.
TerminalCapabilities AnsiCapabilities(GlyphSet glyph_set);

// The terminal on `fd` as terminfo knows it from TERM, with true colour from COLORTERM
// ("truecolor" or "24bit") and the glyph set from the locale. AnsiCapabilities when terminfo
// has no entry for it or the entry cannot address the cursor.
TerminalCapabilities CapabilitiesOf(int fd);

}  // namespace zormel::screen
