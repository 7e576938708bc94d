/*
 * Saves a terminal session's screen as text, walking it row by row and writing each row's
 * characters and attributes as parallel lines, so that one column position describes the same cell
 * in each.
 */
#include "screenshot/screen_file.hpp"

#include <fstream>
#include <stdexcept>
#include <string>

namespace zormel::tools {
namespace {

// Only the low four bits count: 12 gives C.
char HexDigit(int value) { return "0123456789ABCDEF"[value & 0xF]; }

}  // namespace

void WriteScreenFile(const e2e::PtySession& session, int columns, int rows,
                     const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "zormel-screen " << columns << ' ' << rows << '\n';
  for (int row = 1; row <= rows; ++row) {
    std::string foregrounds;
    std::string backgrounds;
    std::string blinks;
    std::string underlines;
    std::string bolds;
    for (int column = 1; column <= columns; ++column) {
      // Cells are visited once, while the output is grouped by attribute, hence the five strings
      // filled side by side.
      const e2e::Cell cell = session.CellAt(row, column);
      foregrounds += HexDigit(cell.foreground);
      backgrounds += HexDigit(cell.background);
      blinks += cell.blink ? '1' : '0';
      underlines += cell.underline ? '1' : '0';
      bolds += cell.bold ? '1' : '0';
    }
    out << session.RowText(row) << '\n'
        << foregrounds << '\n'
        << backgrounds << '\n'
        << blinks << '\n'
        << underlines << '\n'
        << bolds << '\n';
  }
  // Closing flushes the buffer, so the check below also catches a write that fails only then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace zormel::tools
