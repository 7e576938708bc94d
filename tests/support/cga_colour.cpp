/*
 * Turns a libvterm cell colour into one of the 16 PC palette numbers. Default colours give the
 * caller's fallback, the first 16 indices only have their bits reordered, and the rest become RGB
 * values that are matched to the closest palette entry.
 */
#include "support/cga_colour.hpp"

#include <array>
#include <limits>

namespace zormel::testing {
namespace {

struct Rgb {
  int red;
  int green;
  int blue;
};

// The position is the PC number: bit 0 adds blue, bit 1 green, bit 2 red, and bit 3 brightens by
// 0x55. Entry 6 breaks the pattern with half the green, which makes it brown.
constexpr std::array<Rgb, 16> kCga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Compares squared distances, at most 3 * 255 * 255, which fits an int. On a tie the lower number
// wins.
int Nearest(Rgb rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int index = 0; index < static_cast<int>(kCga.size()); ++index) {
    const Rgb& cga = kCga[static_cast<std::size_t>(index)];
    const int distance = (rgb.red - cga.red) * (rgb.red - cga.red) +
                         (rgb.green - cga.green) * (rgb.green - cga.green) +
                         (rgb.blue - cga.blue) * (rgb.blue - cga.blue);
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

// xterm's 256-colour palette above the first sixteen: a 6 x 6 x 6 cube, then 24 greys.
Rgb XtermRgb(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  // Index 196 gives 180, so levels 5, 0, 0 and the colour 255, 0, 0, whose nearest entry is 4,
  // red.
  const int cube = index - 16;
  return {kLevels[static_cast<std::size_t>(cube / 36)],
          kLevels[static_cast<std::size_t>(cube / 6 % 6)],
          kLevels[static_cast<std::size_t>(cube % 6)]};
}

// ANSI numbers red 1 and blue 4 where the PC numbers blue 1 and red 4: bits 0 and 2 swap.
int PcIndexOfAnsi(int index) { return (index & 0b1010) | ((index & 1) << 2) | ((index & 4) >> 2); }

}  // namespace

int CgaColour(const VTermColor& colour, int fallback) {
  // Must come first, as a default colour also carries an index or RGB value that would otherwise
  // be used.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    return index < 16 ? PcIndexOfAnsi(index) : Nearest(XtermRgb(index));
  }
  return Nearest({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

}  // namespace zormel::testing
