#pragma once

#include <vterm.h>

#include <cstdint>
#include <string_view>
#include <tuple>

namespace zormel::testing {

// A terminal emulator to read back what was written to a terminal, cell by cell.
class VtermScreen {
 public:
  VtermScreen(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vterm_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vterm_, rows, columns); }

  // row and column from 1, like the cell screen's.
  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t CharAt(int row, int column) const { return CellAt(row, column).chars[0]; }

  // The cursor, rows and columns from 1.
  std::pair<int, int> Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
  }

  // What a cell looks like: character, colours, blink and bold, comparable as a whole.
  using Look =
      std::tuple<char32_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint32_t, bool, bool>;
  Look LookAt(int row, int column) const {
    const VTermScreenCell cell = CellAt(row, column);
    return {cell.chars[0],        cell.fg.type,          ColourValue(cell.fg), cell.bg.type,
            ColourValue(cell.bg), cell.attrs.blink != 0, cell.attrs.bold != 0};
  }

 private:
  static std::uint32_t ColourValue(const VTermColor& colour) {
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
           colour.rgb.blue;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
};

}  // namespace zormel::testing
