/*
 * Checks what is learnt about a terminal from its environment. Most tests open a pseudo-terminal,
 * set TERM and at times COLORTERM, NO_COLOR, ESCDELAY or TERMINFO for one scope, and then ask
 * CapabilitiesOf for a fresh TerminalCapabilities, which they compare with literal bytes and
 * numbers. The variables have to be in place before that call. Entries such as xterm-256color and
 * vt100 come from the terminfo database of the machine; two tests compile entries of their own
 * with tic.
 */
#include "screen/terminal_capabilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/pty.hpp"
#include "support/scan_code.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::screen {
namespace {

using testing::Pty;
using testing::ScanCode;
using testing::ScopedEnvironment;
using testing::TempDir;

// What a string becomes on the terminal: its bytes, pad characters (NUL) left out.
std::string WithoutPadding(std::string bytes) {
  std::erase(bytes, '\0');
  return bytes;
}

// Bytes and key must match in the same entry: the right bytes listed under another key do not
// count. Further sequences in the list are ignored.
bool HasSequence(const TerminalCapabilities& capabilities, std::string_view bytes, const Key& key) {
  return std::any_of(
      capabilities.key_sequences.begin(), capabilities.key_sequences.end(),
      [&](const KeySequence& sequence) { return sequence.bytes == bytes && sequence.key == key; });
}

TEST(TerminalCapabilitiesTest, ComeFromTerminfo) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "xterm-256color");
  const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
  // Row first, both counted from one: the entry's cup adds one to its parameters, yet 3 and 7 have
  // to come out as 3 and 7.
  EXPECT_EQ(capabilities.CursorAddress(3, 7), "\x1b[3;7H");
  EXPECT_EQ(capabilities.colours, 256);
  // Colours 8 to 15 are the bright ones, which this entry writes as 90 plus the colour less 8: 9
  // gives 91. Below 8 the base is 30, or 40 for a background, so 4 gives 44.
  EXPECT_EQ(capabilities.ForegroundColour(9), "\x1b[91m");
  EXPECT_EQ(capabilities.BackgroundColour(4), "\x1b[44m");
  EXPECT_EQ(capabilities.civis, "\x1b[?25l");
  EXPECT_TRUE(HasSequence(capabilities, "\x1bOP", ExtendedKey(ScanCode::kF1)));
  EXPECT_TRUE(HasSequence(capabilities, "\x1b[21~", ExtendedKey(ScanCode::kF10)));
  EXPECT_TRUE(HasSequence(capabilities, "\x1b[3~", ExtendedKey(ScanCode::kDelete)));
}

TEST(TerminalCapabilitiesTest, UnknownTerminalGetsPlainAnsi) {
  const Pty pty(80, 25);
  // The cast gives both elements the type const char*; with a bare nullptr the type of the list
  // could not be deduced. The null name is the case without TERM, which must end in the same
  // fallback as an unknown name.
  for (const char* name : {"zormel-no-such-terminal", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name != nullptr ? name : "TERM unset");
    const ScopedEnvironment term("TERM", name);
    const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
    EXPECT_EQ(capabilities.CursorAddress(25, 80), "\x1b[25;80H");
    EXPECT_EQ(capabilities.ForegroundColour(1), "\x1b[31m");
    EXPECT_EQ(capabilities.colours, 8);
    // With no entry there are no key strings to read, so none may be made up here.
    EXPECT_TRUE(capabilities.key_sequences.empty());
  }
}

TEST(TerminalCapabilitiesTest, TrueColourWhenColorTermSaysSo) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "xterm-256color");
  // TERM stays the same throughout, so COLORTERM alone decides. Being set is not enough:
  // "256color" must leave true colour off.
  const std::pair<const char*, bool> cases[] = {
      {"truecolor", true}, {"24bit", true}, {"256color", false}, {nullptr, false}};
  for (const auto& [colour_term, true_colour] : cases) {
    SCOPED_TRACE(colour_term != nullptr ? colour_term : "COLORTERM unset");
    const ScopedEnvironment environment("COLORTERM", colour_term);
    EXPECT_EQ(CapabilitiesOf(pty.slave()).true_colour, true_colour);
  }
}

TEST(TerminalCapabilitiesTest, PaddingIsCarriedOutNeverWrittenAsText) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "vt100");
  const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
  // Each pair holds the bytes produced and what should remain of them without padding. The
  // combined attributes come from the entry's single sgr string, which starts with a reset (0) and
  // lists 1;4;7;5 in its own order; with no attribute set, the reset and the closing \x0f are
  // still written.
  const std::pair<std::string, std::string> cases[] = {
      {capabilities.CursorAddress(3, 7), "\x1b[3;7H"},
      {capabilities.clear, "\x1b[H\x1b[J"},
      {capabilities.sgr0, "\x1b[m\x0f"},
      {capabilities.bold, "\x1b[1m"},
      {capabilities.blink, "\x1b[5m"},
      {capabilities.reverse, "\x1b[7m"},
      {capabilities.underline, "\x1b[4m"},
      {capabilities.Attributes({.bold = true, .underline = true, .reverse = true, .blink = true}),
       "\x1b[0;1;4;7;5m\x0f"},
      {capabilities.Attributes({}), "\x1b[0m\x0f"},
  };
  for (const auto& [bytes, shown] : cases) {
    SCOPED_TRACE(shown);
    // A "$<" left in the bytes would be a delay such as "$<5>" that was never carried out and
    // would show up on the screen.
    EXPECT_EQ(bytes.find("$<"), std::string::npos);
    EXPECT_EQ(WithoutPadding(bytes), shown);
  }
  // vt100 asks for 5 ms after a cursor address: the pad characters that take that long.
  EXPECT_GT(capabilities.CursorAddress(3, 7).size(), std::string("\x1b[3;7H").size());
}

TEST(TerminalCapabilitiesTest, AttributesWithoutSgrComeOneByOne) {
  // These capabilities are built without a terminal or an entry, so Attributes has to join the
  // separate strings: first the reset, then bold, underline, reverse and blink, in that order.
  const TerminalCapabilities ansi = AnsiCapabilities(GlyphSet::kUtf8);
  EXPECT_EQ(ansi.Attributes({.bold = true, .underline = true, .reverse = true, .blink = true}),
            "\x1b[0m\x1b[1m\x1b[4m\x1b[7m\x1b[5m");
  EXPECT_EQ(ansi.Attributes({.reverse = true}), "\x1b[0m\x1b[7m");
  TerminalCapabilities without_blink = ansi;
  // An attribute whose string is empty adds nothing, which leaves the reset alone.
  without_blink.blink.clear();
  EXPECT_EQ(without_blink.Attributes({.blink = true}), "\x1b[0m");
}

struct ColourCase {
  const char* term;
  // Null stands for a NO_COLOR that is not set.
  const char* no_colour;
  int colours;
};

TEST(TerminalCapabilitiesTest, MonochromeWithoutColoursOrUnderNoColor) {
  const Pty pty(80, 25);
  const ColourCase cases[] = {
      {"xterm-256color", nullptr, 256},
      {"xterm-256color", "", 256},
      {"xterm-256color", "1", 0},
      {"linux", nullptr, 8},
      {"screen", nullptr, 8},
      {"vt100", nullptr, 0},
      {"vt220", nullptr, 0},
  };
  for (const ColourCase& colour_case : cases) {
    SCOPED_TRACE(std::string(colour_case.term) + " NO_COLOR=" +
                 (colour_case.no_colour != nullptr ? colour_case.no_colour : "(unset)"));
    const ScopedEnvironment term("TERM", colour_case.term);
    const ScopedEnvironment no_colour("NO_COLOR", colour_case.no_colour);
    const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
    EXPECT_EQ(capabilities.colours, colour_case.colours);
    // Fewer than 8 colours count as monochrome: the linux case with exactly 8 is still in colour,
    // while vt100 and a NO_COLOR of "1" give 0.
    EXPECT_EQ(capabilities.Monochrome(), colour_case.colours < 8);
  }
}

// A terminfo entry of our own, compiled into a directory that TERMINFO points at.
void CompileEntry(const TempDir& dir, const std::string& source) {
  dir.Write("entry.src", source);
  // Without -x, tic would drop names it does not know as standard, such as BE and BD in the paste
  // test below.
  const std::string command = "tic -x -o '" + (dir.path() / "terminfo").string() + "' '" +
                              (dir.path() / "entry.src").string() + "' 2>&1";
  // A failed ASSERT only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to end the test as well.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(TerminalCapabilitiesTest, TerminalsThatCannotMoveTheCursorAreRefusedByName) {
  const TempDir dir;
  // The entry has a width, a bell and line movement but no cup, the string that addresses the
  // cursor.
  ASSERT_NO_FATAL_FAILURE(CompileEntry(
      dir, "zormel-teletype|a printing terminal,\n\tcols#80, bel=^G, cr=\\r, ind=\\n,\n"));
  const ScopedEnvironment terminfo("TERMINFO", (dir.path() / "terminfo").c_str());
  const Pty pty(80, 25);
  for (const char* name : {"dumb", "zormel-teletype"}) {
    SCOPED_TRACE(name);
    const ScopedEnvironment term("TERM", name);
    try {
      CapabilitiesOf(pty.slave());
      // Reached only when nothing was thrown. It records the failure and lets the loop go on to
      // the next name.
      ADD_FAILURE() << "not refused";
    } catch (const UnsuitableTerminal& refusal) {
      EXPECT_EQ(std::string(refusal.what()),
                std::string("the terminal type \"") + name +
                    "\" cannot move the cursor, and the full-screen dialogue needs a screen "
                    "terminal");
    }
  }
}

// Bracketed paste is switched as the entry says where it says, and as xterm does where not:
// a terminal that does not know the mode ignores it.
TEST(TerminalCapabilitiesTest, BracketedPasteFromTheEntryElseAsXterm) {
  const TempDir dir;
  ASSERT_NO_FATAL_FAILURE(CompileEntry(dir,
                                       "zormel-paste|own paste strings,\n\tcols#80, "
                                       "cup=\\E[%i%p1%d;%p2%dH, BE=\\E[?9004h, BD=\\E[?9004l,\n"));
  const ScopedEnvironment terminfo("TERMINFO", (dir.path() / "terminfo").c_str());
  const Pty pty(80, 25);
  // The modes lack their last letter, since on and off differ only in "h" and "l". The three names
  // cover an entry with BE and BD, an entry without them and no entry at all.
  const std::pair<const char*, std::string_view> cases[] = {
      {"zormel-paste", "\x1b[?9004"}, {"vt100", "\x1b[?2004"}, {"zormel-no-such", "\x1b[?2004"}};
  for (const auto& [name, mode] : cases) {
    SCOPED_TRACE(name);
    const ScopedEnvironment term("TERM", name);
    const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
    EXPECT_EQ(capabilities.paste_on, std::string(mode) + "h");
    EXPECT_EQ(capabilities.paste_off, std::string(mode) + "l");
  }
}

TEST(TerminalCapabilitiesTest, TheEscapeDelayComesFromEscdelay) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "xterm-256color");
  // A number is taken as milliseconds; text that is not a number falls back to the decoder's own
  // delay, just as an unset variable does.
  const std::pair<const char*, std::chrono::milliseconds> cases[] = {
      {"250", std::chrono::milliseconds(250)},
      {"soon", KeyDecoder::kEscapeDelay},
      {nullptr, KeyDecoder::kEscapeDelay}};
  for (const auto& [escdelay, delay] : cases) {
    SCOPED_TRACE(escdelay != nullptr ? escdelay : "ESCDELAY unset");
    const ScopedEnvironment environment("ESCDELAY", escdelay);
    EXPECT_EQ(CapabilitiesOf(pty.slave()).escape_delay, delay);
  }
}

}  // namespace
}  // namespace zormel::screen
