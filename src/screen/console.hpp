#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string_view>

#include "screen/cell_screen.hpp"
#include "screen/key.hpp"
#include "screen/terminal.hpp"

namespace zormel::screen {

// Thrown by the next wait after Ctrl+Break; the keys that were waiting are gone by then.
class BreakRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "Break requested"; }
};

// The DOS text screen and keyboard: an exact model of the 80 x 25 screen (cursor, pending line
// break, scrolling of rows 1 to 24) that hands its frames to a terminal. Frames go out only when
// the program waits for a key or the clock, or on Present(), and only when something changed.
class Console {
 public:
  explicit Console(Terminal& terminal);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The console knows only the 80 x 25 colour text mode and is in it from the start, so this
  // changes nothing; above all it does not clear the screen.
  void SelectTextMode();

  // Blanks rows 1 to 25 in the current colours; cursor to row 1, column 1.
  void ClearScreen();

  // Colours for what is written afterwards; a left-out background stays. Error 5 for a
  // foreground outside 0..31 or a background outside 0..15, and nothing changes then.
  void SetColours(int foreground);
  void SetColours(int foreground, int background);

  // Error 5 for a row outside 1..25 or a column outside 1..80, and nothing changes then.
  void MoveCursor(int row, int column);

  // Writes at the cursor; control codes 7, 9 to 13 and 28 to 31 are carried out, every other
  // code shown. A text longer than the room left in the row starts on the next row.
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  // A sign character (blank or "-"), the digits and one blank.
  void WriteNumber(std::int32_t n, bool end_line);

  // While a line break is pending these give column 1 of the row the break leads to.
  int CursorRow() const;
  int CursorColumn() const;

  // The next waiting key, "" when none is waiting; never waits. Throws BreakRequested.
  Key PollKey();
  // The next key, waiting as long as it takes. Throws BreakRequested.
  Key WaitKey();
  // Waits the seconds (no limit for 0 or less, or 131072 or more) or until a key is pressed;
  // that key stays waiting for the next PollKey. Throws BreakRequested.
  void Pause(std::int32_t seconds);

  void Beep();

  // Shows the screen on the terminal if it changed since it was last shown.
  void Present();

  const CellScreen& screen() const { return screen_; }

 private:
  void Put(unsigned char code);
  void PutGlyph(unsigned char code);
  void BreakLine();
  void CarryOutPendingBreak();
  void BlankRows(int first_row, int last_row);
  void Home();
  Key TakeKey(std::optional<Terminal::Clock::duration> timeout);
  void ThrowIfBreak();

  Terminal& terminal_;
  CellScreen screen_;
  std::optional<CellScreen> presented_;
  std::deque<Key> keyboard_buffer_;
  int row_ = 1;
  int column_ = 1;      // kColumns + 1 while a line break is pending
  int background_ = 0;  // kept for SetColours(foreground) alone
  std::uint8_t attribute_ = 0x07;
};

}  // namespace zormel::screen
