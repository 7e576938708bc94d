/*
 * Wraps a libvterm emulator: bytes fed in update its screen, and the accessors read that screen
 * back. Each cell query goes through one bounds-checked lookup, which is then turned either into
 * the raw stored look or into the colours a user would see. Row and screen text are built from the
 * latter. Replies to terminal queries leave through a callback that reads the descriptor held in
 * the object.
 */
#include "support/vterm_screen.hpp"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "support/cga_colour.hpp"

namespace zormel::testing {
namespace {

// Packs 24-bit colours as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. Index 5 and the colour 0, 0, 5
// both give 5, so a comparison needs the colour type as well.
std::uint32_t ColourValue(const VTermColor& colour) {
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
         colour.rgb.blue;
}

void Answer(const char* bytes, std::size_t length, void* fd) {
  const int answer_fd = *static_cast<int*>(fd);
  // A negative descriptor, the initial state, means that replies are dropped.
  if (answer_fd < 0) return;
  const ssize_t ignored = ::write(answer_fd, bytes, length);
  static_cast<void>(ignored);
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vterm_, 1);
  // Passes the member's address, not its value, so a later AnswerTo takes effect without
  // registering again. The object must stay where it is, which the deleted copies ensure.
  vterm_output_set_callback(vterm_, Answer, &answer_fd_);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

void VtermScreen::AnswerTo(int fd) { answer_fd_ = fd; }

VTermScreenCell VtermScreen::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  // Callers count from 1 and libvterm from 0, so row 1, column 1 is its cell 0, 0.
  if (row < 1 || row > rows_ || column < 1 || column > columns_ ||
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) == 0) {
    throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(column));
  }
  return cell;
}

Look VtermScreen::LookAt(int row, int column) const {
  const VTermScreenCell cell = CellAt(row, column);
  // Positional: the order must follow the fields of Look. Only the cell's first code point is
  // kept, so combining marks play no part in comparisons.
  return {cell.chars[0],          cell.fg.type,
          ColourValue(cell.fg),   cell.bg.type,
          ColourValue(cell.bg),   cell.attrs.blink != 0,
          cell.attrs.bold != 0,   cell.attrs.underline != 0,
          cell.attrs.reverse != 0};
}

ShownCell VtermScreen::ShownAt(int row, int column) const {
  const VTermScreenCell shown = CellAt(row, column);
  ShownCell cell;
  cell.character = shown.chars[0] == 0 ? U' ' : static_cast<char32_t>(shown.chars[0]);
  cell.foreground = CgaColour(shown.fg, 7);
  cell.background = CgaColour(shown.bg, 0);
  cell.blink = shown.attrs.blink != 0;
  cell.bold = shown.attrs.bold != 0;
  cell.underline = shown.attrs.underline != 0;
  cell.reverse = shown.attrs.reverse != 0;
  // Terminals show the eight dark colours in bold as their bright partners, and the default
  // foreground in bold as bright white, but not where reverse video makes it the background.
  const bool explicit_foreground = !VTERM_COLOR_IS_DEFAULT_FG(&shown.fg);
  // A bold foreground of 4 becomes 12. The default 7 becomes 15, but stays 7 under reverse video.
  if (cell.bold && cell.foreground < 8 && (explicit_foreground || !cell.reverse)) {
    cell.foreground += 8;
  }
  // Swapping comes after brightening, so an explicit bold 4 on 0 in reverse ends as 0 on 12.
  if (cell.reverse) std::swap(cell.foreground, cell.background);
  return cell;
}

std::string VtermScreen::RowText(int row) const {
  std::string text;
  // Adds one code point per cell, so a row always has as many code points as the screen has
  // columns.
  for (int column = 1; column <= columns_; ++column) {
    AppendUtf8(text, ShownAt(row, column).character);
  }
  return text;
}

std::string VtermScreen::Text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

std::pair<int, int> VtermScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    // Continuation bytes have 10 as their top bits; counting the others counts each character
    // once, by its lead byte.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace zormel::testing
