#pragma once

#include <array>
#include <cstdint>

namespace zormel::screen {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// The screens draw on rows 1 to 24; row 25 only takes the cursor at the end, so a terminal of
// 24 rows can show them.
inline constexpr int kMinimumRows = 24;

// One character cell of the PC text screen. The attribute is the PC's: bits 0-3 the character
// colour, bits 4-6 the background colour, bit 7 blinking.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int Foreground(std::uint8_t attribute) { return attribute & 0x0F; }
inline constexpr int Background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
inline constexpr bool Blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }
// Codes whose glyph is a blank: only the background of such a cell can be seen.
inline constexpr bool IsBlank(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 0xFF;
}

// The 80 x 25 grid of cells and nothing else: no cursor, no terminal.
class CellScreen {
 public:
  // row 1..kRows, column 1..kColumns; callers check the range.
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }

  friend bool operator==(const CellScreen&, const CellScreen&) = default;

 private:
  static constexpr std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }

  std::array<Cell, std::size_t{kRows} * kColumns> cells_{};
};

}  // namespace zormel::screen
