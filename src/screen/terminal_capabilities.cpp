/*
 * Gathers what the screen code needs to know of a terminal and expands its parameterised strings
 * on demand. CapabilitiesOf reads the environment, loads the terminfo entry and fills the
 * structure from it, or from built-in ANSI strings when there is no entry. Strings without
 * parameters are padded once while loading; the others are expanded and then padded at each use,
 * which is why the structure keeps the entry alive.
 */
#include "screen/terminal_capabilities.hpp"

// Only the declarations: curses' macros would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "screen/escape_delay.hpp"
#include "screen/terminfo_entry.hpp"
#include "screen/terminfo_keys.hpp"

namespace zormel::screen {
namespace {

// Gives "" for a capability the terminal lacks and for a failed expansion, so callers can append
// the result unchecked. The result is copied into a string at once, because tiparm reuses its
// buffer. A capability with one parameter ignores the second.
std::string Expand(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* expanded = tiparm(capability.c_str(), first, second);
  return expanded != nullptr ? expanded : "";
}

// The match is exact, including case: "TrueColor" does not count.
bool ColourTermSaysTrueColour() {
  const char* colour_term = std::getenv("COLORTERM");
  if (colour_term == nullptr) return false;
  const std::string_view value = colour_term;
  return value == "truecolor" || value == "24bit";
}

// https://no-color.org: set and not empty.
bool NoColourAskedFor() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour != nullptr && *no_colour != '\0';
}

UnsuitableTerminal CannotMoveTheCursor(std::string_view name) {
  return UnsuitableTerminal("the terminal type \"" + std::string(name) +
                            "\" cannot move the cursor, and the full-screen dialogue needs a "
                            "screen terminal");
}

// Keys the entry has no string for are left out, so no empty sequence ever reaches the list.
std::vector<KeySequence> TerminfoKeySequences(const TerminfoEntry& entry) {
  std::vector<KeySequence> sequences;
  for (const TerminfoKey& terminfo_key : kTerminfoKeys) {
    std::string bytes = entry.String(terminfo_key.name);
    if (!bytes.empty()) {
      sequences.push_back(
          {std::move(bytes), PcKey(terminfo_key.physical_key, terminfo_key.modifiers)});
    }
  }
  return sequences;
}

TerminalCapabilities TerminfoCapabilities(std::shared_ptr<const TerminfoEntry> entry,
                                          std::string_view name) {
  TerminalCapabilities capabilities;
  capabilities.cup = entry->String("cup");
  // Checked before anything else is read, because without cursor addressing no cell can be drawn
  // in place.
  if (capabilities.cup.empty()) throw CannotMoveTheCursor(name);
  // Holds a reference to entry, so it must not be called after the entry is moved into the result
  // below.
  auto ready = [&entry](const char* capability) {
    return entry->Padded(entry->String(capability));
  };
  capabilities.clear = ready("clear");
  capabilities.sgr0 = ready("sgr0");
  capabilities.sgr = entry->String("sgr");
  capabilities.setaf = entry->String("setaf");
  capabilities.setab = entry->String("setab");
  capabilities.blink = ready("blink");
  capabilities.bold = ready("bold");
  capabilities.reverse = ready("rev");
  if (capabilities.reverse.empty()) capabilities.reverse = ready("smso");
  capabilities.underline = ready("smul");
  capabilities.civis = ready("civis");
  capabilities.cnorm = ready("cnorm");
  capabilities.bel = ready("bel");
  // On and off are replaced together, so the two strings come from the same source; without BE
  // both defaults stay.
  if (std::string paste_on = entry->String("BE"); !paste_on.empty()) {
    capabilities.paste_on = std::move(paste_on);
    capabilities.paste_off = entry->String("BD");
  }
  // A terminal that can set only one of the two colours counts as having none, and a missing
  // number, which terminfo reports as negative, becomes 0. Both lead to monochrome.
  capabilities.colours = capabilities.setaf.empty() || capabilities.setab.empty()
                             ? 0
                             : std::max(0, entry->Number("colors"));
  capabilities.key_sequences = TerminfoKeySequences(*entry);
  capabilities.terminfo = std::move(entry);
  return capabilities;
}

}  // namespace

std::string TerminalCapabilities::Padded(const std::string& expanded) const {
  return terminfo ? terminfo->Padded(expanded) : expanded;
}

// terminfo counts rows and columns from 0. Row 10, column 30 goes in as 9 and 29, and the %i in
// the ANSI string adds the 1 back, giving ESC [10;30H.
std::string TerminalCapabilities::CursorAddress(int row, int column) const {
  return Padded(Expand(cup, row - 1, column - 1));
}

std::string TerminalCapabilities::ForegroundColour(int ansi_colour) const {
  return Padded(Expand(setaf, ansi_colour));
}

std::string TerminalCapabilities::BackgroundColour(int ansi_colour) const {
  return Padded(Expand(setab, ansi_colour));
}

// Drops the attributes the terminal has no string for, then tries sgr, which sets everything in
// one go. If sgr is absent or its expansion fails, it builds the same result from separate
// strings.
std::string TerminalCapabilities::Attributes(const Rendition& rendition) const {
  const bool bold_on = rendition.bold && !bold.empty();
  const bool underline_on = rendition.underline && !underline.empty();
  const bool reverse_on = rendition.reverse && !reverse.empty();
  const bool blink_on = rendition.blink && !blink.empty();
  if (!sgr.empty()) {
    // standout, underline, reverse, blink, dim, bold, invisible, protected, alternate charset
    const char* expanded = tiparm(sgr.c_str(), 0, int{underline_on}, int{reverse_on}, int{blink_on},
                                  0, int{bold_on}, 0, 0, 0);
    if (expanded != nullptr) return Padded(expanded);
  }
  // The reset has to come first: it clears what earlier output left on, and would also undo any
  // attribute written before it.
  std::string bytes = sgr0;
  if (bold_on) bytes += bold;
  if (underline_on) bytes += underline;
  if (reverse_on) bytes += reverse;
  if (blink_on) bytes += blink;
  return bytes;
}

// Leaves sgr empty, so Attributes takes the route of separate strings, and leaves terminfo null,
// so Padded returns its input unchanged. The parameterised strings keep terminfo's notation
// because Expand reads them.
TerminalCapabilities AnsiCapabilities(GlyphSet glyph_set) {
  TerminalCapabilities ansi;
  ansi.cup = "\x1b[%i%p1%d;%p2%dH";
  ansi.clear = "\x1b[H\x1b[2J";
  ansi.sgr0 = "\x1b[0m";
  ansi.setaf = "\x1b[3%p1%dm";
  ansi.setab = "\x1b[4%p1%dm";
  ansi.blink = "\x1b[5m";
  ansi.bold = "\x1b[1m";
  ansi.reverse = "\x1b[7m";
  ansi.underline = "\x1b[4m";
  ansi.civis = "\x1b[?25l";
  ansi.cnorm = "\x1b[?25h";
  ansi.colours = 8;
  ansi.glyph_set = glyph_set;
  return ansi;
}

// An unset TERM is looked up as an empty name. The settings from the environment are applied last,
// so they hold for terminfo and built-in capabilities alike.
TerminalCapabilities CapabilitiesOf(int fd) {
  const GlyphSet glyph_set = GlyphSetOfLocale();
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr ? term : "";
  // Refused by its name too, where terminfo does not know it: "dumb" says what it is.
  if (name == "dumb") throw CannotMoveTheCursor(name);
  std::shared_ptr<const TerminfoEntry> entry = TerminfoEntry::Load(name, fd);
  TerminalCapabilities capabilities =
      entry ? TerminfoCapabilities(std::move(entry), name) : AnsiCapabilities(glyph_set);
  capabilities.glyph_set = glyph_set;
  capabilities.true_colour = ColourTermSaysTrueColour();
  // Clearing the count is enough even when true_colour is set, since Monochrome looks at the count
  // alone and the screen writer asks it first.
  if (NoColourAskedFor()) capabilities.colours = 0;
  capabilities.escape_delay = EscapeDelayOf(std::getenv("ESCDELAY"));
  return capabilities;
}

}  // namespace zormel::screen
