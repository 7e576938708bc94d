/*
 * Keeps the screen as a grid of cells and changes only that grid while text is written. WriteText
 * passes characters to Put, which carries out control codes or stores a glyph. Filling column 80
 * leaves column_ at 81, a pending break that the next glyph or cursor code carries out first. The
 * key and pause methods first present the grid, then check for a break, and only then look for
 * keys, in keyboard_buffer_ before the terminal.
 */
#include "screen/console.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"

namespace zormel::screen {
namespace {

using dos::ErrorNumber;
using dos::Failure;

// Rows 1 to 24 scroll; row 25 lies below them and is reached only by MoveCursor.
constexpr int kViewportRows = 24;
constexpr int kTabWidth = 8;
// 16 to 31 are the colours 0 to 15 with blinking.
constexpr int kMaxForeground = 31;
// Values 8 to 15 are accepted, but the attribute has three background bits, so 9 shows as 1.
constexpr int kMaxBackground = 15;

enum ControlCode : unsigned char {
  kBell = 7,
  kTab = 9,
  kLineFeed = 10,
  kHome = 11,
  kFormFeed = 12,
  kCarriageReturn = 13,
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,
};

// The PC clock ticks 18.2065 times a second.
using Tick = std::chrono::duration<std::int64_t, std::ratio<10000, 182065>>;
constexpr std::int32_t kUnlimitedPauseFrom = 131072;

// The limit counts 18 ticks a second plus a fifth of a tick per second, the fifth rounded to the
// nearest tick; n / 5 never ends in exactly .5, so (n + 2) / 5 rounds it.
std::optional<Terminal::Clock::duration> PauseLimit(std::int32_t seconds) {
  // No value means no limit.
  if (seconds <= 0 || seconds >= kUnlimitedPauseFrom) return std::nullopt;
  // 3 seconds give 54 + 5 / 5 = 55 ticks, 2 seconds give 36 + 4 / 5 = 36.
  const Tick ticks{18 * std::int64_t{seconds} + (seconds + 2) / 5};
  return std::chrono::duration_cast<Terminal::Clock::duration>(ticks);
}

// Foreground 27 on background 1 gives 0x80 | 0x10 | 0x0B = 0x9B.
std::uint8_t AttributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(blink | ((background % 8) << 4) | (foreground % 16));
}

void RefuseColours(int foreground, int background) {
  if (foreground < 0 || foreground > kMaxForeground || background < 0 ||
      background > kMaxBackground) {
    throw Failure(ErrorNumber::kIllegalFunctionCall);
  }
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::SelectTextMode() {}

void Console::ClearScreen() {
  BlankRows(1, kRows);
  Home();
}

void Console::SetColours(int foreground) { SetColours(foreground, background_); }

void Console::SetColours(int foreground, int background) {
  // Checked before anything is stored, so a refusal leaves both colours as they were.
  RefuseColours(foreground, background);
  background_ = background;
  attribute_ = AttributeOf(foreground, background);
}

void Console::MoveCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw Failure(ErrorNumber::kIllegalFunctionCall);
  }
  // Overwriting the position also drops a pending break, without a scroll.
  row_ = row;
  column_ = column;
}

void Console::WriteText(std::string_view text) {
  if (text.empty()) return;
  // While a break is pending column_ is one past the row, so the room left is 0.
  const auto room = static_cast<std::size_t>(kColumns + 1 - column_);
  // At column 75 the room is 6, so ten characters move down a row. At column 1 a move would only
  // leave an empty row, so long text runs on from there. Control codes count towards the length
  // too.
  if (text.size() > room && column_ != 1) BreakLine();
  for (const char c : text) Put(static_cast<unsigned char>(c));
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  // Replaces a pending break rather than adding to it, so a line of exactly 80 characters moves
  // down once.
  BreakLine();
}

void Console::WriteNumber(std::int32_t n, bool end_line) {
  const std::string text = dos::NumberForm(n);
  if (end_line) {
    WriteLine(text);
  } else {
    WriteText(text);
  }
}

int Console::CursorRow() const {
  // A break pending on row 24 or 25 is going to scroll, so the row it leads to is 24.
  if (column_ <= kColumns) return row_;
  return row_ < kViewportRows ? row_ + 1 : kViewportRows;
}

int Console::CursorColumn() const { return column_ <= kColumns ? column_ : 1; }

Key Console::PollKey() {
  Present();
  ThrowIfBreak();
  return TakeKey(Terminal::Clock::duration::zero());
}

Key Console::WaitKey() {
  Present();
  for (;;) {
    ThrowIfBreak();
    // The terminal hands back "" when a break cut the wait short.
    Key key = TakeKey(std::nullopt);
    if (!key.empty()) return key;
  }
}

void Console::Pause(std::int32_t seconds) {
  Present();
  ThrowIfBreak();
  if (!keyboard_buffer_.empty()) return;
  const std::optional<Terminal::Clock::duration> limit = PauseLimit(seconds);
  const Terminal::Clock::time_point start = terminal_.Now();
  for (;;) {
    std::optional<Terminal::Clock::duration> timeout;
    if (limit) {
      // Measured from the start each round, so a wait that ends early without a key does not
      // lengthen the pause.
      timeout = start + *limit - terminal_.Now();
      if (*timeout <= Terminal::Clock::duration::zero()) return;
    }
    Key key = terminal_.ReadKey(timeout);
    if (!key.empty()) {
      // The buffer was empty on entry and is filled nowhere else, so it holds one key at most.
      keyboard_buffer_.push_back(std::move(key));
      return;
    }
    ThrowIfBreak();
  }
}

void Console::Beep() { terminal_.Beep(); }

void Console::Present() {
  // presented_ is empty until the first frame, so even an untouched screen is sent once.
  if (presented_ == screen_) return;
  terminal_.Present(screen_);
  presented_ = screen_;
}

void Console::Put(unsigned char code) {
  switch (code) {
    case kBell:
      Beep();
      return;
    case kTab:
      // Writes at least one blank: from column 9 it goes on to 17. From 77 it fills the row and
      // stops at 81 with a break pending.
      do {
        PutGlyph(' ');
      } while ((column_ - 1) % kTabWidth != 0);
      return;
    case kLineFeed:
    case kCarriageReturn:
      // CR and LF each break the line, so the pair moves down two rows.
      BreakLine();
      return;
    case kHome:
      Home();
      return;
    case kFormFeed:
      BlankRows(1, kViewportRows);
      Home();
      return;
    case kCursorRight:
      CarryOutPendingBreak();
      column_ = std::min(column_ + 1, kColumns);
      return;
    case kCursorLeft:
      CarryOutPendingBreak();
      column_ = std::max(column_ - 1, 1);
      return;
    case kCursorUp:
      CarryOutPendingBreak();
      row_ = std::max(row_ - 1, 1);
      return;
    case kCursorDown:
      CarryOutPendingBreak();
      // Leaves row 25 alone; limiting the row to 24 would pull the cursor up.
      if (row_ < kViewportRows) ++row_;
      return;
    default:
      PutGlyph(code);
  }
}

void Console::PutGlyph(unsigned char code) {
  CarryOutPendingBreak();
  screen_.At(row_, column_) = Cell{code, attribute_};
  ++column_;
}

// A break on the last row of the viewport, or on row 25 below it, scrolls the viewport and
// leaves the cursor on its last row.
void Console::BreakLine() {
  if (row_ < kViewportRows) {
    ++row_;
  } else {
    // Runs from the top down, so each row is copied before it is overwritten.
    for (int row = 1; row < kViewportRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        screen_.At(row, column) = screen_.At(row + 1, column);
      }
    }
    BlankRows(kViewportRows, kViewportRows);
    row_ = kViewportRows;
  }
  column_ = 1;
}

void Console::CarryOutPendingBreak() {
  if (column_ > kColumns) BreakLine();
}

void Console::BlankRows(int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      screen_.At(row, column) = Cell{' ', attribute_};
  }
}

void Console::Home() {
  row_ = 1;
  column_ = 1;
}

Key Console::TakeKey(std::optional<Terminal::Clock::duration> timeout) {
  if (keyboard_buffer_.empty()) return terminal_.ReadKey(timeout);
  Key key = std::move(keyboard_buffer_.front());
  keyboard_buffer_.pop_front();
  return key;
}

void Console::ThrowIfBreak() {
  if (!terminal_.BreakPressed()) return;
  // Keys typed before the break must not answer a later question, so both the buffer and the
  // terminal are emptied before the throw.
  keyboard_buffer_.clear();
  Key discarded;
  do {
    discarded = terminal_.ReadKey(Terminal::Clock::duration::zero());
  } while (!discarded.empty());
  throw BreakRequested();
}

}  // namespace zormel::screen
