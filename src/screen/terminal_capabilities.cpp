#include "screen/terminal_capabilities.hpp"

// Only the declarations: curses' macros would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "screen/terminfo_keys.hpp"

namespace zormel::screen {
namespace {

std::string Expand(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* expanded = tiparm(capability.c_str(), first, second);
  return expanded != nullptr ? expanded : "";
}

// A string capability of the entry set up last, "" when absent or not a string.
std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  // terminfo answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): that sentinel is the library's, not ours.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool ColourTermSaysTrueColour() {
  const char* colour_term = std::getenv("COLORTERM");
  if (colour_term == nullptr) return false;
  const std::string_view value = colour_term;
  return value == "truecolor" || value == "24bit";
}

std::vector<KeySequence> TerminfoKeySequences() {
  std::vector<KeySequence> sequences;
  for (const TerminfoKey& terminfo_key : kTerminfoKeys) {
    std::string bytes = TerminfoString(terminfo_key.name);
    if (!bytes.empty()) {
      sequences.push_back(
          {std::move(bytes), PcKey(terminfo_key.physical_key, terminfo_key.modifiers)});
    }
  }
  return sequences;
}

}  // namespace

std::string TerminalCapabilities::CursorAddress(int row, int column) const {
  return Expand(cup, row - 1, column - 1);
}

std::string TerminalCapabilities::ForegroundColour(int ansi_colour) const {
  return Expand(setaf, ansi_colour);
}

std::string TerminalCapabilities::BackgroundColour(int ansi_colour) const {
  return Expand(setab, ansi_colour);
}

TerminalCapabilities AnsiCapabilities(GlyphSet glyph_set) {
  TerminalCapabilities ansi;
  ansi.cup = "\x1b[%i%p1%d;%p2%dH";
  ansi.clear = "\x1b[H\x1b[2J";
  ansi.sgr0 = "\x1b[0m";
  ansi.setaf = "\x1b[3%p1%dm";
  ansi.setab = "\x1b[4%p1%dm";
  ansi.blink = "\x1b[5m";
  ansi.bold = "\x1b[1m";
  ansi.civis = "\x1b[?25l";
  ansi.cnorm = "\x1b[?25h";
  ansi.colours = 8;
  ansi.glyph_set = glyph_set;
  return ansi;
}

TerminalCapabilities CapabilitiesOf(int fd) {
  const GlyphSet glyph_set = GlyphSetOfLocale();
  TerminalCapabilities capabilities = AnsiCapabilities(glyph_set);
  int error = 0;
  if (setupterm(nullptr, fd, &error) == OK) {
    if (std::string cup = TerminfoString("cup"); !cup.empty()) {
      capabilities.cup = std::move(cup);
      capabilities.clear = TerminfoString("clear");
      capabilities.sgr0 = TerminfoString("sgr0");
      capabilities.setaf = TerminfoString("setaf");
      capabilities.setab = TerminfoString("setab");
      capabilities.blink = TerminfoString("blink");
      capabilities.bold = TerminfoString("bold");
      capabilities.civis = TerminfoString("civis");
      capabilities.cnorm = TerminfoString("cnorm");
      capabilities.colours = std::max(0, tigetnum("colors"));
      capabilities.key_sequences = TerminfoKeySequences();
    }
    del_curterm(cur_term);
  }
  capabilities.true_colour = ColourTermSaysTrueColour();
  return capabilities;
}

}  // namespace zormel::screen
