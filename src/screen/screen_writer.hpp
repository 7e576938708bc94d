#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/cell_screen.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::screen {

// Turns cell screens into the bytes that make a terminal show them. Pure: it writes nothing
// itself and keeps no state between frames.
class ScreenWriter {
 public:
  explicit ScreenWriter(const TerminalCapabilities& capabilities);

  // The bytes that make a terminal showing `shown` (at its top left) show `next`: only the
  // cells that differ, each reached by the shorter of a cursor address and rewriting the
  // cells in between, colours changed only where they change. Without `shown` the terminal is
  // cleared and every cell written. "" when nothing differs. Leaves the cursor and the colours
  // wherever the last cell put them.
  std::string Frame(const CellScreen& next, const CellScreen* shown) const;

 private:
  std::string AttributeChange(std::optional<std::uint8_t> from, std::uint8_t to) const;
  bool ShowsBlink(std::uint8_t attribute) const;
  bool ShowsBold(std::uint8_t attribute) const;

  TerminalCapabilities capabilities_;
  bool bright_by_bold_;
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 8> backgrounds_;
};

}  // namespace zormel::screen
