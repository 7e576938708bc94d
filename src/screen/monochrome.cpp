/*
 * Turns a cell's colours into reverse video, underline, bold and blinking for terminals that show
 * no colours.
 */
#include "screen/monochrome.hpp"

namespace zormel::screen {
namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kLightCyan = 11;
constexpr int kFirstBright = 8;

}  // namespace

Rendition MonochromeRendition(const Cell& cell) {
  const int foreground = Foreground(cell.attribute);
  const int background = Background(cell.attribute);
  Rendition rendition;
  rendition.reverse = background != kBlack && background != kBlue;
  rendition.underline = background == kBlack && foreground != kLightGrey;
  if (IsBlank(cell.code)) return rendition;
  rendition.bold = foreground >= kFirstBright;
  // Adds to the underline and keeps one set for a black background: yellow on black stays
  // underlined, and light cyan on blue gains it.
  rendition.underline = rendition.underline || foreground == kLightCyan;
  rendition.blink = Blinks(cell.attribute);
  return rendition;
}

}  // namespace zormel::screen
