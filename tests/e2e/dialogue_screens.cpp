/*
 * Spells out what the program's screens should show, as lists of spans: a row, a column, a text
 * and its colours. Rows and columns count from 1, and the corners of a box belong to it. The
 * screens are put together from frames, shadows, blank areas and prompts, each giving spans that
 * are appended to one list. Cells that no span covers are left open, so a frame can be described
 * apart from what is written in it.
 */
#include "e2e/dialogue_screens.hpp"

#include <array>
#include <string>

namespace zormel::e2e {
namespace {

// The order matters, since the two sets below are filled in by position: clockwise from the top
// left corner, each side's character between the corners.
struct Lines {
  char32_t top_left, horizontal, top_right, vertical, bottom_right, bottom_left;
};
constexpr Lines kSingle = {U'┌', U'─', U'┐', U'│', U'┘', U'└'};
constexpr Lines kDouble = {U'╔', U'═', U'╗', U'║', U'╝', U'╚'};

struct Colours {
  int foreground;
  int background;
  bool blink = false;
};
constexpr Colours kFrameColours = {kYellow, kBlue};
constexpr Colours kPromptBoxColours = {kYellow, kRed};

// `count` must not be negative: the cast would make it a huge length.
std::u32string Repeat(char32_t character, int count) {
  return std::u32string(static_cast<std::size_t>(count), character);
}

void Append(std::vector<Span>& spans, const std::vector<Span>& more) {
  spans.insert(spans.end(), more.begin(), more.end());
}

Span At(int row, int column, std::u32string text, Colours colours) {
  return {row, column, std::move(text), colours.foreground, colours.background, colours.blink};
}

// A frame row of a box: a blank of box colour on either side of the frame.
Span FrameRow(int row, int left, int right, char32_t first, char32_t fill, char32_t last,
              Colours colours) {
  // The row is right - left + 1 columns wide, and two blanks and two corners take four of them.
  // From 25 to 50 that is 26 columns, 22 of them fill.
  return At(row, left, U" " + (first + Repeat(fill, right - left - 3) + last) + U" ", colours);
}

// The frame of a box; the rows between are checked at their frame cells only, so that what was
// written into the box can be checked on its own.
std::vector<Span> Frame(int top, int left, int bottom, int right, const Lines& lines,
                        Colours colours) {
  std::vector<Span> spans = {
      FrameRow(top, left, right, lines.top_left, lines.horizontal, lines.top_right, colours),
      FrameRow(bottom, left, right, lines.bottom_left, lines.horizontal, lines.bottom_right,
               colours)};
  // The frame stands one column inside the box, at left + 1 and right - 1, which leaves left + 2
  // to right - 2 for the contents.
  for (int row = top + 1; row < bottom; ++row) {
    spans.push_back(At(row, left, U" " + Repeat(lines.vertical, 1), colours));
    spans.push_back(At(row, right - 1, Repeat(lines.vertical, 1) + U" ", colours));
  }
  return spans;
}

// Two columns on the right and one row below, shifted two columns.
std::vector<Span> Shadow(int top, int left, int bottom, int right, int background) {
  // For the box from 3, 25 to 5, 50 this is columns 51 and 52 of rows 4 and 5, then columns 27 to
  // 52 of row 6.
  std::vector<Span> spans = BlankArea(top + 1, right + 1, bottom, right + 2, background);
  Append(spans, BlankArea(bottom + 1, left + 2, bottom + 1, right + 2, background));
  return spans;
}

// Columns of the screen, not offsets into the text; both ends belong to the range.
struct ColumnRange {
  int first;
  int last;
};

// A prompt on red, its characters in the `hot` columns light cyan, the others yellow.
std::vector<Span> Prompt(int row, int column, std::string_view text,
                         const std::vector<ColumnRange>& hot) {
  // One span for each character, since the colour can change from one to the next.
  std::vector<Span> spans;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const int at = column + static_cast<int>(offset);
    bool is_hot = false;
    for (const ColumnRange& range : hot) is_hot = is_hot || (at >= range.first && at <= range.last);
    spans.push_back(
        At(row, at, Ascii(text.substr(offset, 1)), {is_hot ? kLightCyan : kYellow, kRed}));
  }
  return spans;
}

// Row by row from row 10 on. A line of one blank still checks that its first cell is empty.
constexpr std::array<std::string_view, 12> kHelpText = {
    "      Reads a menu definition file created by AUTOMENU and:",
    " ",
    "(1) Centers all titles in the max allowable string of 70 bytes.",
    "(2) Centers all menu 'explanations' in 50 byte strings.",
    "(3) Blocks all menu selections in a highlighted area equal to",
    "    the longest selection on the respective menu.",
    " ",
    "The original 'filnam.MDF' file is saved as 'filnam.###' and",
    "will never be touched thereafter.",
    " ",
    "The modified file will become the latest 'filnam.MDF'",
    "file at the end of the run.",
};

}  // namespace

// Row 24 is given in pieces that must meet without a gap: the frame in columns 1 to 19, its end
// piece in 20, the cyan label in 21 to 53, the other end piece in 54, the frame again in 55 to 80.
// The label's first text is 18 characters, columns 21 to 38, and the next 14 reach column 52.
std::vector<Span> SignOnScreen() {
  std::vector<Span> spans = {
      FrameRow(1, 1, 80, U'╔', U'═', U'╗', kFrameColours),
      At(24, 1, U" ╚" + Repeat(U'═', 17), kFrameColours),
      At(24, 20, U"╡", kFrameColours),
      At(24, 21, Ascii(" Version 2.0      "), {kBlack, kCyan}),
      At(24, 39, Repeat(kAnyCharacter, 14), {kBlack, kCyan}),
      At(24, 53, U" ", {kBlack, kCyan}),
      At(24, 54, U"╞", kFrameColours),
      At(24, 55, Repeat(U'═', 24) + U"╝ ", kFrameColours),
      At(4, 32, Ascii("Z O R M E L"), kPromptBoxColours),
      At(20, 64, Ascii("<Enter>"), {kYellow, kBlack, true}),
  };
  for (int row = 2; row <= 23; ++row) {
    spans.push_back(At(row, 1, U" ║", kFrameColours));
    spans.push_back(At(row, 79, U"║ ", kFrameColours));
  }
  Append(spans, Frame(3, 25, 5, 50, kDouble, kPromptBoxColours));
  Append(spans, Shadow(3, 25, 5, 50, kBlack));
  Append(spans, Frame(8, 6, 22, 74, kSingle, {kBlack, kGreen}));
  Append(spans, Shadow(8, 6, 22, 74, kBlack));
  for (std::size_t index = 0; index < kHelpText.size(); ++index) {
    spans.push_back(At(static_cast<int>(index) + 10, 8, Ascii(kHelpText[index]), {kBlack, kGreen}));
  }
  // This box lies inside the green one, and its seven-letter "<Enter>" in columns 64 to 70 fills
  // it from side to side. The help text in row 20 ends at column 60, clear of it.
  Append(spans, Frame(19, 62, 21, 72, kDouble, {kYellow, kBlack, true}));
  return spans;
}

std::vector<Span> MainPromptScreen() {
  std::vector<Span> spans = {FrameRow(24, 1, 80, U'╚', U'═', U'╝', kFrameColours)};
  // The help area is blue but for the prompt box and its shadow.
  for (int row = 8; row <= 23; ++row) {
    // Cell by cell, because the box and its shadow cut an uneven shape out of the area. It takes
    // in all of the sign-on screen's green box and its shadow, so what is left of them would show.
    for (int column = 6; column <= 77; ++column) {
      const bool in_box = row <= 11 && column >= 15 && column <= 65;
      // The same cells that Shadow gives for this box below: if the box moves, these numbers must
      // move with it.
      const bool in_shadow = (row >= 9 && row <= 11 && (column == 66 || column == 67)) ||
                             (row == 12 && column >= 17 && column <= 67);
      if (!in_box && !in_shadow) Append(spans, BlankArea(row, column, row, column, kBlue));
    }
  }
  Append(spans, Frame(8, 15, 11, 65, kSingle, kPromptBoxColours));
  Append(spans, Shadow(8, 15, 11, 65, kBlack));
  // Row 9 inside the frame is columns 17 to 63: a blank, the prompt from 18, and blanks from 60,
  // which leaves the prompt 42 characters.
  Append(spans, BlankArea(9, 17, 9, 17, kRed));
  Append(spans, Prompt(9, 18, kMainPrompt, {{19, 19}, {34, 34}, {52, 52}}));
  Append(spans, BlankArea(9, 60, 9, 63, kRed));
  Append(spans, EmptyPromptRow());
  return spans;
}

std::vector<Span> FileNameLine() {
  std::vector<Span> spans = Prompt(10, 18, kFileNamePrompt, {{25, 34}});
  // The marker blinks in column 46, and the 12 cells after it must still be empty.
  spans.push_back(At(10, 46, U"►", {kLightCyan, kRed, true}));
  Append(spans, BlankArea(10, 47, 10, 58, kRed));
  return spans;
}

std::vector<Span> EmptyPromptRow() { return BlankArea(10, 17, 10, 63, kRed); }

// The text starts in the first column inside the frame, in the row under its top. The other cells
// inside are not described.
std::vector<Span> MessageBox(int top, int left, int bottom, int right, bool double_line,
                             std::string_view text) {
  std::vector<Span> spans =
      Frame(top, left, bottom, right, double_line ? kDouble : kSingle, {kBlack, kCyan});
  Append(spans, Shadow(top, left, bottom, right, kBlack));
  spans.push_back(At(top + 1, left + 2, Ascii(text), {kBlack, kCyan}));
  return spans;
}

// The shadow is asked for in blue as well, so a box removed without its shadow does not pass.
std::vector<Span> ErasedBox(int top, int left, int bottom, int right) {
  std::vector<Span> spans = BlankArea(top, left, bottom, right, kBlue);
  Append(spans, Shadow(top, left, bottom, right, kBlue));
  return spans;
}

}  // namespace zormel::e2e
