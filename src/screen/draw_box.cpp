#include "screen/draw_box.hpp"

#include <array>
#include <string>
#include <string_view>

#include "dos/text_ops.hpp"

namespace zormel::screen {
namespace {

using dos::CharacterOf;
using dos::MiddlePart;
using dos::RepeatedCharacter;
using dos::ValueOf;

// The frame of each style as six three-digit character codes, in the order of FramePart.
constexpr std::array<std::string_view, 3> kFrameStrings = {
    "032032032032032032",  // none
    "218196191179217192",  // single line
    "201205187186188200",  // double line
};

enum FramePart { kTopLeft = 1, kHorizontal, kTopRight, kVertical, kBottomRight, kBottomLeft };

constexpr int kBlank = 32;

int FrameCode(int style, FramePart part) {
  if (style < 0 || style >= static_cast<int>(kFrameStrings.size())) return 0;
  const std::string_view frame = kFrameStrings[static_cast<std::size_t>(style)];
  return static_cast<int>(ValueOf(MiddlePart(frame, 3 * part - 2, 3)));
}

struct Colours {
  int foreground;
  int background;
};

void Set(Console& console, Colours colours) {
  console.SetColours(colours.foreground, colours.background);
}

// One row of the box: a cell of box colour, the frame, the fill, the frame, a cell of box colour.
std::string BoxRow(int style, int width, FramePart left, int fill, FramePart right) {
  return " " + CharacterOf(FrameCode(style, left)) + RepeatedCharacter(width, fill) +
         CharacterOf(FrameCode(style, right)) + " ";
}

}  // namespace

void DrawBox(Console& console, int& shadow_char, const BoxSpec& box) {
  if (shadow_char == 0) shadow_char = kBlank;
  if (box.bottom - box.top < 2 || box.right - box.left < 3) return;

  // A blank box paints its cells and its shadow's wholly in the background colour, so that
  // drawing one over a box erases the box with its shadow.
  const bool blank = box.style == 0;
  const Colours box_colours{blank ? box.background : box.foreground, box.background};
  const Colours shadow_colours{box.foreground, blank ? box.background : 0};
  const bool shadowed = box.shadow == 1;
  const auto write_shadow = [&](int cells) {
    Set(console, shadow_colours);
    console.WriteText(RepeatedCharacter(cells, shadow_char));
    Set(console, box_colours);
  };

  const int width = box.right - box.left - 3;
  const int line = FrameCode(box.style, kHorizontal);
  Set(console, box_colours);
  for (int row = box.top; row <= box.bottom; ++row) {
    const bool is_top = row == box.top;
    const bool is_bottom = row == box.bottom;
    const FramePart left = is_top ? kTopLeft : is_bottom ? kBottomLeft : kVertical;
    const FramePart right = is_top ? kTopRight : is_bottom ? kBottomRight : kVertical;
    const int fill = is_top || is_bottom ? line : kBlank;
    console.MoveCursor(row, box.left);
    console.WriteText(BoxRow(box.style, width, left, fill, right));
    if (shadowed && !is_top) write_shadow(2);
  }
  if (shadowed) {
    console.MoveCursor(box.bottom + 1, box.left + 2);
    write_shadow(width + 4);
  }
}

}  // namespace zormel::screen
