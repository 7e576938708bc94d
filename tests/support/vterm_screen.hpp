#pragma once

#include <vterm.h>

#include <string>
#include <string_view>
#include <utility>

namespace zormel::testing {

// One cell as the user sees it: colours as PC palette numbers (0 black ... 15 white, the
// terminal's default colours as 7 on 0), with bold shown as the bright partner of a dark
// foreground (the default one only outside reverse video) and reverse video as its colours
// swapped; the attributes as they are set.
struct ShownCell {
  char32_t character = U' ';
  int foreground = 7;
  int background = 0;
  bool blink = false;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// What a cell holds, exactly as the emulator keeps it: character, colours as sent (palette
// index or 24-bit), and the attributes; comparable as a whole.
struct Look {
  char32_t character = 0;
  std::uint8_t foreground_type = 0;
  std::uint32_t foreground = 0;
  std::uint8_t background_type = 0;
  std::uint32_t background = 0;
  bool blink = false;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  friend bool operator==(const Look&, const Look&) = default;
};

// A terminal emulator (libvterm) to read back what was written to a terminal, cell by cell.
// Rows and columns count from 1. Not thread-safe: a caller that feeds it from another thread
// keeps it under a lock.
class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  // The emulator's answers to queries (cursor position, device attributes) are written to `fd`.
  void AnswerTo(int fd);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Throws std::out_of_range for a cell outside the screen.
  VTermScreenCell CellAt(int row, int column) const;
  char32_t CharAt(int row, int column) const { return CellAt(row, column).chars[0]; }
  Look LookAt(int row, int column) const;
  ShownCell ShownAt(int row, int column) const;
  // The row's characters as UTF-8, a blank for an empty cell.
  std::string RowText(int row) const;
  // The whole screen, one line per row.
  std::string Text() const;
  // The cursor.
  std::pair<int, int> Cursor() const;

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  int answer_fd_ = -1;
};

// UTF-8 helpers for comparing screen text with expected strings.
void AppendUtf8(std::string& out, char32_t code);
std::size_t CodePoints(std::string_view utf8);

}  // namespace zormel::testing
