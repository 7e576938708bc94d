/*
 * Works out the bytes that bring a terminal from one cell screen to the next. The constructor
 * prepares a string for each colour, or for each rendition in monochrome, so that drawing only has
 * to look them up. Frame then walks the cells row by row and tracks where the terminal's cursor
 * stands and which pen is in force. Either may be unknown, held as an empty optional, and that
 * forces a full cursor address or a full reset of the attributes.
 */
#include "screen/screen_writer.hpp"

#include <algorithm>

#include "screen/cp437.hpp"
#include "screen/monochrome.hpp"

namespace zormel::screen {
namespace {

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA palette, brown included, as 24-bit red-green-blue.
constexpr std::array<std::uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Splits the colour into decimal parts behind the selector, 38 for foreground and 48 for
// background. 0xAA5500 with 38 gives 170, 85 and 0, so the sequence is ESC [38;2;170;85;0m.
std::string TrueColour(int selector, std::uint32_t rgb) {
  return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ';' +
         std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF) + 'm';
}

// Packs bold as 1, underline as 2, reverse as 4 and blink as 8, so bold with blink is 9. The
// result stays within 0 to 15 and indexes renditions_; RenditionOfBits must unpack the same order.
std::uint8_t BitsOf(const Rendition& rendition) {
  return static_cast<std::uint8_t>(int{rendition.bold} | int{rendition.underline} << 1 |
                                   int{rendition.reverse} << 2 | int{rendition.blink} << 3);
}

Rendition RenditionOfBits(std::uint8_t bits) {
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

// A terminal that cannot blink shows the blinking cells in reverse instead, so they still
// stand out from their neighbours.
Rendition AsTheTerminalCan(Rendition rendition, const TerminalCapabilities& capabilities) {
  if (rendition.blink && capabilities.blink.empty()) {
    rendition.blink = false;
    // Toggled, not set: a blinking cell that is already reversed turns normal, and so still
    // differs from reversed neighbours.
    rendition.reverse = !rendition.reverse;
  }
  return rendition;
}

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace

// Picks the mode once and fills only the tables that mode reads. Without true colour, a terminal
// of 8 to 15 colours has no bright foregrounds of its own, so bright_by_bold_ has colours 8 to 15
// made from the basic colour plus bold.
ScreenWriter::ScreenWriter(const TerminalCapabilities& capabilities)
    : capabilities_(capabilities),
      monochrome_(capabilities.Monochrome()),
      bright_by_bold_(!capabilities.true_colour && capabilities.colours < 16) {
  if (monochrome_) {
    for (std::size_t bits = 0; bits < renditions_.size(); ++bits) {
      renditions_[bits] = capabilities.Attributes(
          AsTheTerminalCan(RenditionOfBits(static_cast<std::uint8_t>(bits)), capabilities));
    }
    return;
  }
  for (int colour = 0; colour < 16; ++colour) {
    const int ansi = kAnsiOfPc[colour % 8];
    if (capabilities.true_colour) {
      foregrounds_[colour] = TrueColour(38, kCgaColours[colour]);
    } else {
      // PC colour 12 is ANSI 1 after the mapping: it becomes 1 + 8 = 9 on a terminal with 16
      // colours, or stays 1 and relies on bold where there are fewer.
      foregrounds_[colour] =
          capabilities.ForegroundColour(bright_by_bold_ || colour < 8 ? ansi : ansi + 8);
    }
  }
  for (int colour = 0; colour < 8; ++colour) {
    backgrounds_[colour] = capabilities.true_colour
                               ? TrueColour(48, kCgaColours[colour])
                               : capabilities.BackgroundColour(kAnsiOfPc[colour]);
  }
}

// False where the terminal has no blink string, so AttributeChange spends no reset on a difference
// that cannot be seen.
bool ScreenWriter::ShowsBlink(std::uint8_t attribute) const {
  return Blinks(attribute) && !capabilities_.blink.empty();
}

bool ScreenWriter::ShowsBold(std::uint8_t attribute) const {
  return bright_by_bold_ && Foreground(attribute) >= 8 && !capabilities_.bold.empty();
}

ScreenWriter::Pen ScreenWriter::PenOf(const Cell& cell) const {
  return monochrome_ ? BitsOf(MonochromeRendition(cell)) : cell.attribute;
}

// In monochrome each prepared string sets the whole rendition, so the old pen matters only for
// equality. An unknown pen equals none and always gets the full string.
std::string ScreenWriter::PenChange(std::optional<Pen> from, Pen to) const {
  if (!monochrome_) return AttributeChange(from, to);
  return from == to ? std::string() : renditions_[to];
}

std::string ScreenWriter::AttributeChange(std::optional<std::uint8_t> from, std::uint8_t to) const {
  const std::string& foreground = foregrounds_[Foreground(to)];
  const std::string& background = backgrounds_[Background(to)];
  std::string change;
  // Blink and bold can only be switched off by resetting everything.
  const bool reset =
      !from || (ShowsBlink(*from) && !ShowsBlink(to)) || (ShowsBold(*from) && !ShowsBold(to));
  // sgr0 drops the colours as well, so both must follow it even if only blink or bold had to go.
  if (reset) {
    change = capabilities_.sgr0 + foreground + background;
  } else {
    // Compares the strings, not the colour numbers. Where bold makes the bright colours, 4 and 12
    // share one string, so going from 4 to 12 writes just the bold.
    if (foregrounds_[Foreground(*from)] != foreground) change += foreground;
    if (backgrounds_[Background(*from)] != background) change += background;
  }
  if (ShowsBlink(to) && (reset || !ShowsBlink(*from))) {
    change += capabilities_.blink;
  }
  if (ShowsBold(to) && (reset || !ShowsBold(*from))) change += capabilities_.bold;
  return change;
}

// Appends, for each cell that differs, a cursor move if needed, a pen change if needed and the
// glyph. The pen starts unknown, so the first cell drawn resets the attributes whatever an earlier
// frame left in force.
std::string ScreenWriter::Frame(const CellScreen& next, const CellScreen* shown, int rows) const {
  std::string bytes;
  std::optional<Position> cursor;
  std::optional<Pen> pen;
  if (shown == nullptr) {
    bytes = capabilities_.sgr0 + capabilities_.clear;
    // A terminal without a clear string leaves the cursor in an unknown place, so the first cell
    // then gets an address.
    if (!capabilities_.clear.empty()) cursor = Position{1, 1};
  }

  // Rewriting the unchanged cells between the cursor and the next change, when they are in
  // the current colours and shorter than an address.
  auto gap_glyphs = [&](int row, int from_column, int to_column) -> std::optional<std::string> {
    std::string glyphs;
    for (int column = from_column; column < to_column; ++column) {
      const Cell& cell = next.At(row, column);
      if (PenOf(cell) != pen) return std::nullopt;
      glyphs += Glyph(cell.code, capabilities_.glyph_set);
    }
    return glyphs;
  };

  for (int row = 1; row <= std::min(rows, kRows); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = next.At(row, column);
      if (shown != nullptr && shown->At(row, column) == cell) continue;

      const Position target{row, column};
      if (cursor != target) {
        std::string address = capabilities_.CursorAddress(row, column);
        std::optional<std::string> gap;
        // Rewriting cells can only carry the cursor to the right within its row; any other move
        // needs an address.
        if (cursor && cursor->row == row && cursor->column < column) {
          gap = gap_glyphs(row, cursor->column, column);
        }
        // Sizes are in bytes, and a tie goes to the address. Where ESC [5;40H takes 7 bytes, a gap
        // of up to six one-byte glyphs is rewritten instead.
        bytes += gap && gap->size() < address.size() ? *gap : address;
      }
      if (const Pen cell_pen = PenOf(cell); pen != cell_pen) {
        bytes += PenChange(pen, cell_pen);
        pen = cell_pen;
      }
      bytes += Glyph(cell.code, capabilities_.glyph_set);
      // After the last column the terminal's cursor waits to wrap; where it stands then
      // differs between terminals, so the next cell gets an address.
      cursor =
          column < kColumns ? std::optional<Position>(Position{row, column + 1}) : std::nullopt;
    }
  }
  return bytes;
}

}  // namespace zormel::screen
