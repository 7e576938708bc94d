#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/cell_screen.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::screen {

// Turns cell screens into the bytes that make a terminal show them: in colour, or in
// monochrome (see MonochromeRendition) on a terminal without colours, where it writes no colour
// at all. Pure: it writes nothing itself and keeps no state between frames.
class ScreenWriter {
 public:
  explicit ScreenWriter(const TerminalCapabilities& capabilities);

  // The bytes that make a terminal showing `shown` (at its top left) show `next`: only the
  // cells that differ, each reached by the shorter of a cursor address and rewriting the
  // cells in between, colours changed only where they change. Without `shown` the terminal is
  // cleared and every cell written. Only rows 1 to `rows` are drawn, for a terminal that has no
  // more. "" when nothing differs. Leaves the cursor and the colours wherever the last cell put
  // them.
  std::string Frame(const CellScreen& next, const CellScreen* shown, int rows = kRows) const;

 private:
  // What a cell is drawn with: its attribute in colour, its rendition's bits in monochrome.
  // Cells of one pen follow each other without any change written between them.
  using Pen = std::uint8_t;

  Pen PenOf(const Cell& cell) const;
  std::string PenChange(std::optional<Pen> from, Pen to) const;
  std::string AttributeChange(std::optional<std::uint8_t> from, std::uint8_t to) const;
  bool ShowsBlink(std::uint8_t attribute) const;
  bool ShowsBold(std::uint8_t attribute) const;

  TerminalCapabilities capabilities_;
  bool monochrome_;
  bool bright_by_bold_;
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 8> backgrounds_;
  std::array<std::string, 16> renditions_;  // monochrome: the change to each pen
};

}  // namespace zormel::screen
