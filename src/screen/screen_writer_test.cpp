/*
 * Tests ScreenWriter in two ways: by comparing Frame's bytes with exact strings, and by feeding
 * them to a VtermScreen and reading back what its cells show. CapabilitiesWith and
 * MonochromeTerminals supply the terminals, while Filled, TypicalScreen and Jumble supply the
 * screens. The order of feeding matters, since a partial frame is only right on a terminal that
 * already shows the screen it was computed against.
 */
#include "screen/screen_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/sgr_parameters.hpp"
#include "support/vterm_screen.hpp"

namespace zormel::screen {
namespace {

using testing::VtermScreen;

enum class Palette { kEight, kSixteen, kTrueColour };

TerminalCapabilities CapabilitiesWith(Palette palette, GlyphSet glyph_set = GlyphSet::kUtf8) {
  TerminalCapabilities capabilities = AnsiCapabilities(glyph_set);
  if (palette == Palette::kSixteen) {
    // Colours 0 to 7 give 30 to 37 and 8 to 15 give 90 to 97, so 11 yields "\x1b[93m". The writer
    // asks for no background above 7, so only the foreground string is replaced.
    capabilities.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
    capabilities.colours = 16;
  }
  capabilities.true_colour = palette == Palette::kTrueColour;
  return capabilities;
}

CellScreen Filled(std::uint8_t attribute) {
  CellScreen screen;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) screen.At(row, column) = {' ', attribute};
  }
  return screen;
}

// Puts one code in each cell from column on, without wrapping, so the run has to end by the row's
// last column.
void Write(CellScreen& screen, int row, int column, std::string_view codes,
           std::uint8_t attribute) {
  for (char code : codes) {
    screen.At(row, column++) = {static_cast<std::uint8_t>(code), attribute};
  }
}

// Blue screen, a double-framed box in yellow, a line of text and a status line.
CellScreen TypicalScreen() {
  CellScreen screen = Filled(0x17);
  // A corner, 58 bars and a corner fill columns 10 to 69, which is why the sides below stand at 10
  // and 69.
  Write(screen, 5, 10, "\xC9" + std::string(58, '\xCD') + "\xBB", 0x1E);
  for (int row = 6; row < 15; ++row) {
    Write(screen, row, 10, "\xBA", 0x1E);
    Write(screen, row, 69, "\xBA", 0x1E);
  }
  Write(screen, 15, 10, "\xC8" + std::string(58, '\xCD') + "\xBC", 0x1E);
  Write(screen, 8, 14, "\x10 Selective   All   Exit", 0x1B);
  Write(screen, 25, 1, " Esc leaves ", 0x70);
  return screen;
}

// What Frame writes for attribute 0x07 while no pen is set: a reset, then foreground 37 and
// background 40.
constexpr std::string_view kPlainPen = "\x1b[0m\x1b[37m\x1b[40m";

TEST(ScreenWriterTest, UnchangedFrameWritesNothing) {
  const ScreenWriter writer(CapabilitiesWith(Palette::kSixteen));
  const CellScreen screen = TypicalScreen();
  EXPECT_EQ(writer.Frame(screen, &screen), "");
}

TEST(ScreenWriterTest, FullRedrawClearsAndWritesEveryCell) {
  const ScreenWriter writer(CapabilitiesWith(Palette::kSixteen));
  const CellScreen screen = TypicalScreen();
  const std::string bytes = writer.Frame(screen, nullptr);
  EXPECT_TRUE(bytes.starts_with("\x1b[0m\x1b[H\x1b[2J"));

  VtermScreen terminal(kRows, kColumns);
  // Text already on the terminal shows that the redraw replaces it: cell (1, 1) must end up blank,
  // not 'g'.
  terminal.Feed("garbage left by the shell");
  terminal.Feed(bytes);
  EXPECT_EQ(terminal.CharAt(1, 1), U' ');
  EXPECT_EQ(terminal.CharAt(5, 10), U'╔');
  EXPECT_EQ(terminal.CharAt(5, 11), U'═');
  EXPECT_EQ(terminal.CharAt(10, 69), U'║');
  EXPECT_EQ(terminal.CharAt(15, 68), U'═');
  EXPECT_EQ(terminal.CharAt(15, 69), U'╝');
  EXPECT_EQ(terminal.CharAt(8, 14), U'►');
  EXPECT_EQ(terminal.CharAt(8, 16), U'S');
  EXPECT_EQ(terminal.CharAt(25, 2), U'E');
  EXPECT_EQ(terminal.CharAt(25, 80), U' ');
}

struct MovementCase {
  std::string name;
  std::vector<std::pair<int, int>> changed;  // cells that become 'X'
  std::string expected;
};

// The pen appears once in each expected string because the changed cells share it. A gap of two
// blanks costs 2 bytes against 6 for an address and is rewritten; the 14 blanks from column 6 to
// 19 cost more than the 7 bytes of "\x1b[3;20H" and are jumped. After column 80 the cursor counts
// as unknown, so even the start of the next row gets an address.
TEST(ScreenWriterTest, ReachesChangedCellsTheShortWay) {
  const std::string pen(kPlainPen);
  const std::vector<MovementCase> cases = {
      {"one_cell", {{5, 10}}, "\x1b[5;10H" + pen + "X"},
      {"neighbours", {{3, 5}, {3, 6}}, "\x1b[3;5H" + pen + "XX"},
      {"short_gap_rewritten", {{3, 5}, {3, 8}}, "\x1b[3;5H" + pen + "X  X"},
      {"long_gap_addressed", {{3, 5}, {3, 20}}, "\x1b[3;5H" + pen + "X\x1b[3;20HX"},
      {"gap_in_other_colours", {{7, 1}, {7, 3}}, "\x1b[7;1H" + pen + "X\x1b[7;3HX"},
      {"after_last_column", {{3, 80}, {4, 1}}, "\x1b[3;80H" + pen + "X\x1b[4;1HX"},
      {"next_row", {{3, 5}, {4, 5}}, "\x1b[3;5H" + pen + "X\x1b[4;5HX"},
      {"backwards_never", {{25, 80}}, "\x1b[25;80H" + pen + "X"},
  };
  const ScreenWriter writer(CapabilitiesWith(Palette::kSixteen));
  CellScreen shown = Filled(0x07);
  // Sits in the gap between columns 1 and 3 of row 7. Rewriting it would need a pen change, so the
  // writer has to address column 3 although the gap is a single cell.
  shown.At(7, 2) = {'=', 0x1E};
  for (const MovementCase& movement_case : cases) {
    SCOPED_TRACE(movement_case.name);
    CellScreen next = shown;
    for (auto [row, column] : movement_case.changed) next.At(row, column).code = 'X';
    EXPECT_EQ(writer.Frame(next, &shown), movement_case.expected);
  }
}

struct AttributeCase {
  Palette palette;
  std::uint8_t attribute;
  std::string pen;
};

// 0x9E splits into blink (0x80), background 1 and foreground 14, which 16 colours show as 44, 93
// and blink. With 8 colours a bright foreground such as the one in 0x0E becomes 33 with bold added
// at the end. True colour spells out the palette's values, brown as 170;85;0.
TEST(ScreenWriterTest, AttributesBecomeTheTerminalsColours) {
  const std::vector<AttributeCase> cases = {
      {Palette::kSixteen, 0x07, "\x1b[0m\x1b[37m\x1b[40m"},
      {Palette::kSixteen, 0x1E, "\x1b[0m\x1b[93m\x1b[44m"},
      {Palette::kSixteen, 0x0B, "\x1b[0m\x1b[96m\x1b[40m"},
      {Palette::kSixteen, 0x41, "\x1b[0m\x1b[34m\x1b[41m"},
      {Palette::kSixteen, 0x26, "\x1b[0m\x1b[33m\x1b[42m"},
      {Palette::kSixteen, 0x9E, "\x1b[0m\x1b[93m\x1b[44m\x1b[5m"},
      {Palette::kSixteen, 0x8B, "\x1b[0m\x1b[96m\x1b[40m\x1b[5m"},
      {Palette::kEight, 0x0E, "\x1b[0m\x1b[33m\x1b[40m\x1b[1m"},
      {Palette::kEight, 0x9B, "\x1b[0m\x1b[36m\x1b[44m\x1b[5m\x1b[1m"},
      {Palette::kEight, 0x30, "\x1b[0m\x1b[30m\x1b[46m"},
      {Palette::kTrueColour, 0x06, "\x1b[0m\x1b[38;2;170;85;0m\x1b[48;2;0;0;0m"},
      {Palette::kTrueColour, 0x1F, "\x1b[0m\x1b[38;2;255;255;255m\x1b[48;2;0;0;170m"},
      {Palette::kTrueColour, 0xC8, "\x1b[0m\x1b[38;2;85;85;85m\x1b[48;2;170;0;0m\x1b[5m"},
  };
  const CellScreen shown = Filled(0x07);
  for (const AttributeCase& attribute_case : cases) {
    // Cast to int so that the trace prints a number and not a character.
    SCOPED_TRACE(static_cast<int>(attribute_case.attribute));
    const ScreenWriter writer(CapabilitiesWith(attribute_case.palette));
    CellScreen next = shown;
    next.At(2, 3) = {'X', attribute_case.attribute};
    EXPECT_EQ(writer.Frame(next, &shown), "\x1b[2;3H" + attribute_case.pen + "X");
  }
}

// The look a cell must have on a 8 or 16-colour terminal, worked out independently of the
// writer: ANSI numbers its colours red-green-blue, the PC blue-green-red.
testing::Look ExpectedLook(Palette palette, char32_t glyph, std::uint8_t attribute) {
  // A separate copy of the table, so a wrong entry in the writer's own shows up as a mismatch.
  constexpr std::array<std::uint32_t, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  const int foreground = attribute & 0x0F;
  const bool bright = foreground >= 8;
  // For 0x9E the foreground 14 gives 3 + 8 = 11 with 16 colours, but 3 and bold with 8. Its
  // background 1 gives 4 in both.
  const std::uint32_t ansi_foreground =
      kAnsi[foreground & 7] + (bright && palette == Palette::kSixteen ? 8 : 0);
  return {glyph,
          VTERM_COLOR_INDEXED,
          ansi_foreground,
          VTERM_COLOR_INDEXED,
          kAnsi[(attribute >> 4) & 7],
          (attribute & 0x80) != 0,
          bright && palette == Palette::kEight,
          false,
          false};
}

// A deterministic jumble of glyphs and attributes, blinking and bright ones among them.
class Jumble {
 public:
  // The same seed gives the same screens on each run, so a failure can be repeated.
  explicit Jumble(std::uint32_t seed) : state_(seed) {}

  // Without base every cell is drawn and change_one_in is not used. With one, roughly one cell in
  // change_one_in is drawn again, so it must not be 0; a redrawn cell may happen to come out as it
  // was.
  CellScreen Screen(const CellScreen* base, int change_one_in) {
    CellScreen screen = base != nullptr ? *base : CellScreen{};
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (base != nullptr && Next() % change_one_in != 0) continue;
        const auto& [code, glyph] = kGlyphs[Next() % kGlyphs.size()];
        screen.At(row, column) = {code, static_cast<std::uint8_t>(Next() & 0xFF)};
      }
    }
    return screen;
  }

  // Linear search of kGlyphs. A code outside the table gives 0, which does not occur for cells
  // that Screen has drawn.
  static char32_t GlyphOf(std::uint8_t code) {
    for (const auto& [glyph_code, glyph] : kGlyphs) {
      if (glyph_code == code) return glyph;
    }
    return 0;
  }

 private:
  // The characters take one, two or three bytes in UTF-8, so the cost of rewriting a gap depends
  // on what is in it.
  static constexpr std::array<std::pair<std::uint8_t, char32_t>, 7> kGlyphs = {{
      {'A', U'A'},
      {'z', U'z'},
      {' ', U' '},
      {16, U'►'},
      {205, U'═'},
      {218, U'┌'},
      {130, U'é'},
  }};

  std::uint32_t Next() {
    // Unsigned arithmetic wraps at 2^32 by definition. The low bits of such a sequence repeat
    // quickly, the lowest simply alternating, so the bottom eight are dropped.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

  std::uint32_t state_;
};

// True colour is not in the list because ExpectedLook answers in indexed colours only.
TEST(ScreenWriterTest, EveryCellLooksAsItsAttributeSaysAfterFullAndPartialFrames) {
  for (Palette palette : {Palette::kEight, Palette::kSixteen}) {
    SCOPED_TRACE(palette == Palette::kEight ? "8 colours" : "16 colours");
    const ScreenWriter writer(CapabilitiesWith(palette));
    Jumble jumble(7);
    CellScreen shown = jumble.Screen(nullptr, 1);
    VtermScreen terminal(kRows, kColumns);
    terminal.Feed(writer.Frame(shown, nullptr));
    // One in 2 gives dense changes with many pen switches, one in 40 leaves long gaps to cross.
    for (int change_one_in : {2, 5, 40}) {
      const CellScreen later = jumble.Screen(&shown, change_one_in);
      terminal.Feed(writer.Frame(later, &shown));
      // Keeps shown equal to what the terminal holds, as the next partial frame is computed
      // against it.
      shown = later;
      for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
          const Cell& cell = later.At(row, column);
          ASSERT_EQ(terminal.LookAt(row, column),
                    ExpectedLook(palette, Jumble::GlyphOf(cell.code), cell.attribute))
              << "row " << row << " column " << column << " one in " << change_one_in;
        }
      }
    }
  }
}

TEST(ScreenWriterTest, GlyphsFollowTheGlyphSet) {
  const std::vector<std::pair<GlyphSet, std::string>> cases = {
      {GlyphSet::kUtf8, "►═┌é"},
      {GlyphSet::kAscii, ">=+e"},
  };
  for (const auto& [glyph_set, glyphs] : cases) {
    const ScreenWriter writer(CapabilitiesWith(Palette::kSixteen, glyph_set));
    const CellScreen shown = Filled(0x07);
    CellScreen next = shown;
    // These four codes come out as ►═┌é in UTF-8 and as >=+e in ASCII, one character for each cell
    // either way.
    Write(next, 1, 1, "\x10\xCD\xDA\x82", 0x07);
    EXPECT_EQ(writer.Frame(next, &shown), "\x1b[1;1H" + std::string(kPlainPen) + glyphs);
  }
}

struct NamedTerminal {
  const char* name;
  TerminalCapabilities capabilities;
};

// The first three differ in how attributes are given: one string each, all through sgr, or without
// blink. The last keeps true_colour set while colours is 0, so it checks that no colour is written
// even then.
std::vector<NamedTerminal> MonochromeTerminals() {
  TerminalCapabilities ansi = AnsiCapabilities(GlyphSet::kUtf8);
  ansi.colours = 0;
  TerminalCapabilities vt100 = ansi;
  vt100.sgr0 = "\x1b[m\x0f";
  vt100.sgr = "\x1b[0%?%p1%p6%|%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;5%;m%?%p9%t\016%e\017%;";
  TerminalCapabilities no_blink = ansi;
  no_blink.blink.clear();
  TerminalCapabilities under_no_color = CapabilitiesWith(Palette::kTrueColour);
  under_no_color.colours = 0;
  return {{"attributes one by one", ansi},
          {"attributes through sgr", vt100},
          {"no blink", no_blink},
          {"true colour under NO_COLOR", under_no_color}};
}

// Both cells of a pair hold the same code and differ only in attribute, so without colours the
// rendition alone has to separate them.
struct Distinction {
  const char* what;
  Cell one;
  Cell other;
};

// Pairs of cells of the dialogue's screens that the colour screen tells apart.
const Distinction kDistinctions[] = {
    {"a hot key against the text around it", {'S', 0x4B}, {'S', 0x4E}},
    {"a typed name against the prompt", {'m', 0x4B}, {'m', 0x4E}},
    {"the red prompt box against the blue ground", {' ', 0x4E}, {' ', 0x11}},
    {"the green help box against the blue ground", {' ', 0x20}, {' ', 0x11}},
    {"a cyan message box against the blue ground", {' ', 0x30}, {' ', 0x11}},
    {"a shadow against the blue ground", {' ', 0x0E}, {' ', 0x11}},
    {"a shadow against its box", {' ', 0x00}, {' ', 0x20}},
    {"the key box against the help box", {' ', 0x9E}, {' ', 0x20}},
    {"the blinking <Enter> against still text", {'E', 0x9E}, {'E', 0x0E}},
    {"the blinking arrow against still text", {16, 0xCB}, {16, 0x4B}},
    {"the frame against the ground", {205, 0x1E}, {205, 0x11}},
};

TEST(ScreenWriterTest, MonochromeKeepsEveryDistinctionAndWritesNoColour) {
  for (const NamedTerminal& terminal : MonochromeTerminals()) {
    SCOPED_TRACE(terminal.name);
    const ScreenWriter writer(terminal.capabilities);
    CellScreen screen = Filled(0x17);
    int row = 1;
    // Each pair gets a row of its own, in columns 1 and 3, so the table can have at most kRows
    // entries.
    for (const Distinction& distinction : kDistinctions) {
      screen.At(row, 1) = distinction.one;
      screen.At(row, 3) = distinction.other;
      ++row;
    }
    const std::string bytes = writer.Frame(screen, nullptr);
    EXPECT_EQ(testing::FirstColourParameter(bytes), 0);
    VtermScreen shown(kRows, kColumns);
    shown.Feed(bytes);
    row = 1;
    for (const Distinction& distinction : kDistinctions) {
      SCOPED_TRACE(distinction.what);
      EXPECT_NE(shown.ShownAt(row, 1), shown.ShownAt(row, 3));
      // Equal characters show that the difference comes from the attributes and not from another
      // glyph.
      EXPECT_EQ(shown.CharAt(row, 1), shown.CharAt(row, 3));
      ++row;
    }
  }
}

// Where the look of a cell cannot be worked out independently (true colour, monochrome), a
// partial frame must at least give what a full one gives.
TEST(ScreenWriterTest, PartialFrameLooksLikeFullRedrawInTrueColourAndMonochrome) {
  std::vector<NamedTerminal> terminals = MonochromeTerminals();
  terminals.push_back({"true colour", CapabilitiesWith(Palette::kTrueColour)});
  for (const NamedTerminal& terminal : terminals) {
    SCOPED_TRACE(terminal.name);
    const ScreenWriter writer(terminal.capabilities);
    Jumble jumble(11);
    const CellScreen first = jumble.Screen(nullptr, 1);
    const CellScreen second = jumble.Screen(&first, 3);
    VtermScreen partial(kRows, kColumns);
    // The second frame goes on top of the first. With a shown screen Frame starts with cursor and
    // pen unknown, so it addresses its first cell and sets its look afresh, and the two strings
    // can simply be joined.
    partial.Feed(writer.Frame(first, nullptr) + writer.Frame(second, &first));
    VtermScreen full(kRows, kColumns);
    // Another terminal gets the same final screen in one redraw, so an attribute left over from
    // the partial path shows up as a difference.
    full.Feed(writer.Frame(second, nullptr));
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        ASSERT_EQ(partial.LookAt(row, column), full.LookAt(row, column))
            << "row " << row << " column " << column;
      }
    }
  }
}

}  // namespace
}  // namespace zormel::screen
