#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.hpp"
#include "screen/key_decoder.hpp"

namespace zormel::screen {

class TerminfoEntry;

// A terminal the full-screen dialogue cannot run on: it cannot put the cursor on a cell. The
// message names the terminal type.
class UnsuitableTerminal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The attributes a cell can be shown in besides its colours.
struct Rendition {
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

// What the screen writer and the key decoder need to know of a terminal; "" where the terminal
// lacks a string. The strings without parameters are ready to write, their padding worked out;
// cup, setaf, setab and sgr stay in terminfo's notation and are expanded (and padded) by the
// functions below.
struct TerminalCapabilities {
  std::string cup;    // cursor address
  std::string clear;  // blank everything, cursor to the top left
  std::string sgr0;   // all attributes off
  std::string sgr;    // set every attribute at once
  std::string setaf;  // foreground colour
  std::string setab;  // background colour
  std::string blink;
  std::string bold;
  std::string reverse;     // rev, or standout where there is no rev
  std::string underline;   // smul
  std::string civis;       // hide the cursor
  std::string cnorm;       // show the cursor
  std::string bel = "\a";  // the bell
  // Bracketed paste on and off: terminfo's BE and BD, else xterm's, which terminals that do not
  // know them ignore as an unknown private mode.
  std::string paste_on = "\x1b[?2004h";
  std::string paste_off = "\x1b[?2004l";
  // The colours the screen may use: terminfo's colors, 0 when NO_COLOR asks for none. Under 8
  // the screen is drawn in monochrome; 16 or more give bright foregrounds of their own.
  int colours = 8;
  bool true_colour = false;  // takes 24-bit SGR colours, so CGA colours can be exact
  GlyphSet glyph_set = GlyphSet::kUtf8;
  std::vector<KeySequence> key_sequences;  // key_f1 ... key_dc
  // How long a lone Esc waits for the rest of a key's sequence (ESCDELAY).
  std::chrono::milliseconds escape_delay = KeyDecoder::kEscapeDelay;
  // The entry the strings came from, for the padding of expanded strings; none for the built-in
  // ANSI strings, which need no padding.
  std::shared_ptr<const TerminfoEntry> terminfo;

  bool Monochrome() const { return colours < 8; }

  // cup for row 1..kRows (or beyond), column 1..kColumns.
  std::string CursorAddress(int row, int column) const;
  // setaf / setab for an ANSI colour number; "" without colours.
  std::string ForegroundColour(int ansi_colour) const;
  std::string BackgroundColour(int ansi_colour) const;
  // Exactly these attributes (of those the terminal has), every other one and the colours off:
  // through sgr where the terminal has it, else sgr0 and each attribute's own string.
  std::string Attributes(const Rendition& rendition) const;

 private:
  std::string Padded(const std::string& expanded) const;
};

// A plain ANSI terminal with 8 colours, for when terminfo does not know the terminal.
TerminalCapabilities AnsiCapabilities(GlyphSet glyph_set);

// The terminal on `fd` as terminfo knows it from TERM, with true colour from COLORTERM
// ("truecolor" or "24bit"), no colours when NO_COLOR is set and not empty, the Esc delay from
// ESCDELAY, and the glyph set from the locale. AnsiCapabilities when terminfo has no entry for
// TERM. Throws UnsuitableTerminal for TERM=dumb and for an entry that cannot address the cursor.
TerminalCapabilities CapabilitiesOf(int fd);

}  // namespace zormel::screen
