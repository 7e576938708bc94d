// The harness's reading of colours: a test of the screen is only as good as this.
#include "support/cga_colour.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/case_name.hpp"

namespace zormel::testing {
namespace {

struct ColourCase {
  std::string name;
  VTermColor colour;
  int expected;
};

VTermColor Indexed(std::uint8_t index) {
  VTermColor colour;
  vterm_color_indexed(&colour, index);
  return colour;
}

VTermColor Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  VTermColor colour;
  vterm_color_rgb(&colour, red, green, blue);
  return colour;
}

// The default colour carries a grey of its own. 0xE5 is 26 from 0xFF but 59 from 0xAA, so matching
// by distance would give white, 15; an answer of 7 shows that the flag came first.
VTermColor DefaultForeground() {
  VTermColor colour = Rgb(0xE5, 0xE5, 0xE5);
  colour.type |= VTERM_COLOR_DEFAULT_FG;
  return colour;
}

class CgaColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CgaColourTest, GivesThePaletteNumber) {
  // The 7 is the number to give for a default colour.
  EXPECT_EQ(CgaColour(GetParam().colour, 7), GetParam().expected);
}

// ANSI and the PC swap the bits of red and blue: ANSI 11 is 8 + 2 + 1, which becomes 8 + 2 + 4 =
// 14, while green keeps its 2. Index 19 is a cube blue of 0xAF, nearest to 0xAA; index 240 is a
// grey of 0x58, nearest to 0x55.
INSTANTIATE_TEST_SUITE_P(
    Colours, CgaColourTest,
    ::testing::Values(ColourCase{"AnsiBlueIsPcBlue", Indexed(4), 1},
                      ColourCase{"AnsiRedIsPcRed", Indexed(1), 4},
                      ColourCase{"AnsiBrightYellowIsPcYellow", Indexed(11), 14},
                      ColourCase{"AnsiBrightCyanIsPcLightCyan", Indexed(14), 11},
                      ColourCase{"AnsiGreenStaysGreen", Indexed(2), 2},
                      ColourCase{"ExactCgaBrown", Rgb(0xAA, 0x55, 0x00), 6},
                      ColourCase{"ExactCgaLightCyan", Rgb(0x55, 0xFF, 0xFF), 11},
                      ColourCase{"XtermRedIsNearestCgaRed", Rgb(0xCD, 0x00, 0x00), 4},
                      ColourCase{"CubeBlueIsNearestCgaBlue", Indexed(19), 1},
                      ColourCase{"DarkGreyOfTheGreyRamp", Indexed(240), 8},
                      ColourCase{"DefaultIsTheFallback", DefaultForeground(), 7}),
    zormel::testing::CaseName{});

}  // namespace
}  // namespace zormel::testing
