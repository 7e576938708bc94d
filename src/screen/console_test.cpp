/*
 * Drives a Console against a ScriptedTerminal, which plays back keys and breaks at set times on a
 * clock of its own and counts beeps and frames. Output tests write through the console and read
 * cells and cursor back from its grid. Input tests script the terminal first, then call PollKey,
 * WaitKey or Pause and compare the elapsed time, so the long waits are not really waited out.
 * Tables of cases cover placement, control codes, numbers, colours, refusals and pauses.
 */
#include "screen/console.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "screen/scripted_terminal.hpp"
#include "support/case_name.hpp"
#include "support/next_text_attribute.hpp"
#include "support/scan_code.hpp"

namespace zormel::screen {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using std::chrono::seconds;
using testing::AttributeOfNextText;
using testing::ScanCode;

class ConsoleTest : public ::testing::Test {
 protected:
  // Puts a different letter into column 1 of every row, so a scroll shows where rows went.
  void MarkRows() {
    // Row 1 gets 'A' and row 25 gets 'Y'. The cursor is left on row 25, column 2, so most tests
    // that use the marks move it before they write.
    for (int row = 1; row <= kRows; ++row) {
      console_.MoveCursor(row, 1);
      console_.WriteText(std::string(1, static_cast<char>('A' + row - 1)));
    }
  }

  char MarkOf(int row) const { return static_cast<char>(console_.screen().At(row, 1).code); }

  // Goes through the reporting methods, so a pending break shows as column 1 of the row it leads
  // to, not as column 81.
  std::pair<int, int> Cursor() const { return {console_.CursorRow(), console_.CursorColumn()}; }

  // Declared before the console, which is built on a reference to it.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
};

TEST_F(ConsoleTest, StartsBlankInLightGreyOnBlackAtTheHomePosition) {
  EXPECT_EQ(console_.screen(), CellScreen{});
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_EQ(AttributeOfNextText(console_), 0x07);
}

TEST_F(ConsoleTest, WriteTextFillsCellsInTheCurrentColoursAndMovesTheCursor) {
  console_.SetColours(14, 4);
  console_.MoveCursor(4, 32);
  console_.WriteText("Z O R");
  EXPECT_EQ(RowText(console_.screen(), 4, 32, 36), "Z O R");
  for (int column = 32; column <= 36; ++column) {
    // Background 4 in the high half and foreground 14 in the low half make 0x4E.
    EXPECT_EQ(console_.screen().At(4, column).attribute, 0x4E) << column;
  }
  // The cell behind the text keeps its starting colours: setting colours or moving the cursor
  // paints nothing.
  EXPECT_EQ(console_.screen().At(4, 37), Cell{});
  EXPECT_EQ(Cursor(), std::make_pair(4, 37));
}

// One text of '#' characters: where it is asked to start, where it really starts and where the
// cursor is reported afterwards.
struct PlacementCase {
  const char* name;
  int row;
  int column;
  int length;
  int first_row;  // where the first character lands
  int first_column;
  int cursor_row;  // as CursorRow reports it afterwards
  int cursor_column;
};

class ConsolePlacementTest : public ConsoleTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ConsolePlacementTest, PlacesTheTextAndReportsTheCursor) {
  const PlacementCase& c = GetParam();
  console_.MoveCursor(c.row, c.column);
  console_.WriteText(std::string(static_cast<std::size_t>(c.length), '#'));
  EXPECT_EQ(console_.screen().At(c.first_row, c.first_column).code, '#');
  // When the text moved down a row, the place it was asked to start at must have stayed blank.
  EXPECT_EQ(console_.screen().At(c.row, c.column).code, c.first_row == c.row ? '#' : ' ');
  // A blank to the left shows that the checked cell is the first of the text and not a later one.
  if (c.first_column > 1) {
    EXPECT_EQ(console_.screen().At(c.first_row, c.first_column - 1).code, ' ');
  }
  EXPECT_EQ(Cursor(), std::make_pair(c.cursor_row, c.cursor_column));
}

// From column 75 there is room for 6, so 10 characters move to row 6 and 6 stay on row 5. The 100
// characters from column 1 put 80 on row 3 and 20 on row 4, which leaves the cursor at column 21.
INSTANTIATE_TEST_SUITE_P(
    Writing, ConsolePlacementTest,
    ::testing::Values(
        PlacementCase{"FitsInTheRow", 5, 10, 10, 5, 10, 5, 20},
        PlacementCase{"TenAtColumn75StartOnTheNextRow", 5, 75, 10, 6, 1, 6, 11},
        PlacementCase{"ExactlyTheRoomLeftLeavesABreakPending", 5, 75, 6, 5, 75, 6, 1},
        PlacementCase{"EightyOnRow24LeaveTheBreakPendingOnRow24", 24, 1, 80, 24, 1, 24, 1},
        PlacementCase{"LongTextFromColumnOneRunsOn", 3, 1, 100, 3, 1, 4, 21},
        PlacementCase{"EightyOnRow25LeadBackIntoTheViewport", 25, 1, 80, 25, 1, 24, 1}),
    testing::CaseName());

TEST_F(ConsoleTest, EightyCharactersOnRow24DoNotScroll) {
  MarkRows();
  console_.MoveCursor(24, 1);
  console_.WriteText(std::string(80, '='));
  // 'A' still on row 1 shows that filling the last row of the viewport does not scroll yet;
  // otherwise a full-width bottom line would push the top row off.
  EXPECT_EQ(MarkOf(1), 'A');
  EXPECT_EQ(RowText(console_.screen(), 24), std::string(80, '='));
  EXPECT_EQ(MarkOf(25), 'Y');
}

TEST_F(ConsoleTest, PendingBreakIsCarriedOutByTheNextCharacter) {
  MarkRows();
  console_.MoveCursor(24, 1);
  console_.WriteText(std::string(80, '='));
  console_.WriteText("x");
  // The scroll put off by the 80 characters happens now: 'B' moves up to row 1 and the full line
  // to row 23.
  EXPECT_EQ(MarkOf(1), 'B');
  EXPECT_EQ(RowText(console_.screen(), 23), std::string(80, '='));
  // The blank behind the "x" shows that row 24 was cleared before the character was stored.
  EXPECT_EQ(RowText(console_.screen(), 24, 1, 2), "x ");
  EXPECT_EQ(Cursor(), std::make_pair(24, 2));
}

TEST_F(ConsoleTest, EmptyTextLeavesAPendingBreakPending) {
  MarkRows();
  console_.MoveCursor(24, 1);
  console_.WriteText(std::string(80, '='));
  console_.WriteText("");
  // Had the empty text carried out the break, row 1 would show 'B'. The reported cursor alone
  // could not tell, since it is row 24, column 1 in both cases.
  EXPECT_EQ(MarkOf(1), 'A');
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, LineBreakWhileABreakIsPendingBreaksOnce) {
  console_.MoveCursor(5, 1);
  console_.WriteLine(std::string(80, '='));
  console_.WriteText("x");
  // The break that ends the line takes the place of the pending one; carrying out both would put
  // the "x" on row 7.
  EXPECT_EQ(console_.screen().At(6, 1).code, 'x');
}

TEST_F(ConsoleTest, LineBreakOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  MarkRows();
  // Set after the marks are written, so the row that scrolls in can be told from the old ones by
  // its colours.
  console_.SetColours(14, 4);
  console_.MoveCursor(24, 2);
  console_.WriteLine("z");
  // Each row now holds the mark of the row below it: 'B' on row 1, up to 'X' on row 23.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(MarkOf(row), 'A' + row) << row;
  EXPECT_EQ(console_.screen().At(23, 2).code, 'z');
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(console_.screen().At(24, column), (Cell{' ', 0x4E})) << column;
  }
  EXPECT_EQ(MarkOf(25), 'Y');
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, LineBreakOnRow25ScrollsTheViewportOnly) {
  MarkRows();
  console_.MoveCursor(25, 5);
  console_.WriteLine("z");
  // Row 25 is outside the scrolled part but a break there still scrolls it, and the cursor comes
  // back to row 24.
  EXPECT_EQ(MarkOf(1), 'B');
  EXPECT_EQ(MarkOf(25), 'Y');
  // The written character stays on row 25, since that row does not take part in the scroll.
  EXPECT_EQ(console_.screen().At(25, 5).code, 'z');
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

// The text is written from the given position; only the cursor reported afterwards is compared.
struct ControlCase {
  const char* name;
  int row;
  int column;
  std::string text;
  int cursor_row;
  int cursor_column;
};

class ConsoleControlCodeTest : public ConsoleTest,
                               public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ConsoleControlCodeTest, MovesTheCursor) {
  const ControlCase& c = GetParam();
  console_.MoveCursor(c.row, c.column);
  console_.WriteText(c.text);
  EXPECT_EQ(Cursor(), std::make_pair(c.cursor_row, c.cursor_column));
}

// A tab goes to the next of columns 9, 17 and so on; from column 77 it fills the row to 80 and
// leaves a break pending, reported as row 4, column 1. In the last case the 80 characters leave a
// break pending, which the move carries out first: to row 4, column 1, and then one to the right.
INSTANTIATE_TEST_SUITE_P(
    Writing, ConsoleControlCodeTest,
    ::testing::Values(
        ControlCase{"BellDoesNotMove", 3, 3, "\a", 3, 3},
        ControlCase{"TabFromColumnOne", 3, 1, "\t", 3, 9},
        ControlCase{"TabFromColumnThree", 3, 3, "\t", 3, 9},
        ControlCase{"TabFromATabStop", 3, 9, "\t", 3, 17},
        ControlCase{"TabFromColumn77EndsTheRow", 3, 77, "\t", 4, 1},
        ControlCase{"LineFeed", 3, 7, "\n", 4, 1}, ControlCase{"CarriageReturn", 3, 7, "\r", 4, 1},
        ControlCase{"HomeKey", 12, 40, "\v", 1, 1}, ControlCase{"FormFeed", 12, 40, "\f", 1, 1},
        ControlCase{"Right", 3, 7, "\x1C", 3, 8},
        ControlCase{"RightStopsAtColumn80", 3, 80, "\x1C", 3, 80},
        ControlCase{"Left", 3, 7, "\x1D", 3, 6},
        ControlCase{"LeftStopsAtColumn1", 3, 1, "\x1D", 3, 1},
        ControlCase{"Up", 3, 7, "\x1E", 2, 7}, ControlCase{"UpStopsAtRow1", 1, 7, "\x1E", 1, 7},
        ControlCase{"UpFromRow25", 25, 7, "\x1E", 24, 7}, ControlCase{"Down", 3, 7, "\x1F", 4, 7},
        ControlCase{"DownStopsAtRow24", 24, 7, "\x1F", 24, 7},
        ControlCase{"DownStaysOnRow25", 25, 7, "\x1F", 25, 7},
        ControlCase{"MoveAfterAPendingBreak", 3, 1, std::string(80, 'x') + "\x1C", 4, 2}),
    testing::CaseName());

TEST_F(ConsoleTest, BellRingsInsteadOfShowing) {
  console_.WriteText("a\ab");
  EXPECT_EQ(terminal_.beeps(), 1);
  // The "b" directly behind the "a" shows that the bell takes up no cell.
  EXPECT_EQ(RowText(console_.screen(), 1, 1, 3), "ab ");
}

TEST_F(ConsoleTest, TabWritesBlanksInTheCurrentColours) {
  console_.MoveCursor(2, 1);
  console_.WriteText("abcdefghij");
  console_.SetColours(0, 3);
  console_.MoveCursor(2, 3);
  console_.WriteText("\t");
  // From column 3 the tab overwrites columns 3 to 8 and stops at 9, so "ij" survives.
  EXPECT_EQ(RowText(console_.screen(), 2, 1, 10), "ab      ij");
  EXPECT_EQ(console_.screen().At(2, 3).attribute, 0x30);
  // Column 9 is where the tab stops, not a cell it writes, so it keeps the earlier colours.
  EXPECT_EQ(console_.screen().At(2, 9).attribute, 0x07);
}

TEST_F(ConsoleTest, FormFeedBlanksRowsOneTo24AndKeepsRow25) {
  MarkRows();
  console_.SetColours(7, 1);
  // The marks leave the cursor on row 25, so this also shows that the rows blanked do not depend
  // on where the cursor is.
  console_.WriteText("\f");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(console_.screen().At(row, 1), (Cell{' ', 0x17})) << row;
  }
  EXPECT_EQ(MarkOf(25), 'Y');
}

TEST_F(ConsoleTest, EveryOtherCodeIsShownByItsGlyph) {
  std::string shown;
  for (int code = 0; code < 256; ++code) {
    // Leaves out the ten codes that Put carries out: 7, 9 to 13 and 28 to 31. Code 8 stays in and
    // is shown like a letter.
    if ((code >= 7 && code <= 13 && code != 8) || (code >= 28 && code <= 31)) continue;
    shown += static_cast<char>(code);
  }
  console_.WriteText(shown);
  // The 246 remaining codes starting at column 1 fill three rows of 80 and 6 cells of the fourth.
  const std::size_t full_rows = shown.size() / kColumns;
  std::string on_screen;
  for (int row = 1; row <= static_cast<int>(full_rows); ++row)
    on_screen += RowText(console_.screen(), row);
  on_screen += RowText(console_.screen(), static_cast<int>(full_rows) + 1, 1,
                       static_cast<int>(shown.size() % kColumns));
  EXPECT_EQ(on_screen, shown);
}

struct NumberCase {
  std::int32_t n;
  std::string written;
};

class ConsoleNumberTest : public ConsoleTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ConsoleNumberTest, WritesSignDigitsAndOneBlank) {
  const NumberCase& c = GetParam();
  console_.MoveCursor(3, 1);
  // The dots make the blank that ends a number visible: a cell that was not written would still
  // show a dot.
  console_.WriteText(std::string(20, '.'));
  console_.MoveCursor(3, 1);
  console_.WriteNumber(c.n, false);
  const int length = static_cast<int>(c.written.size());
  // For 5 the number takes columns 1 to 3 and the dot in column 4 is untouched, so exactly one
  // blank follows the digits.
  EXPECT_EQ(RowText(console_.screen(), 3, 1, length + 1), c.written + ".");
  EXPECT_EQ(Cursor(), std::make_pair(3, length + 1));
  // Starts right behind the first number, so it fills the columns from length + 1 to 2 * length
  // before the line ends.
  console_.WriteNumber(c.n, true);
  EXPECT_EQ(RowText(console_.screen(), 3, length + 1, 2 * length), c.written);
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
}

// The lowest value has no positive counterpart in 32 bits, so forming its digits by negating it
// first would overflow.
INSTANTIATE_TEST_SUITE_P(Writing, ConsoleNumberTest,
                         ::testing::Values(NumberCase{5, " 5 "}, NumberCase{-12, "-12 "},
                                           NumberCase{0, " 0 "}, NumberCase{32767, " 32767 "},
                                           NumberCase{std::numeric_limits<std::int32_t>::min(),
                                                      "-2147483648 "}));

struct ColourCase {
  int foreground;
  int background;
  std::uint8_t attribute;
};

class ConsoleColourTest : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ConsoleColourTest, CellsGetThePcAttribute) {
  const ColourCase& c = GetParam();
  console_.SetColours(c.foreground, c.background);
  console_.WriteText("x");
  EXPECT_EQ(console_.screen().At(1, 1).attribute, c.attribute);
}

// Foreground 30 is 14 plus blinking, 0x8E. Background 9 loses its top bit and becomes 1, 0x10. The
// highest pair, 31 and 15, sets all eight bits.
INSTANTIATE_TEST_SUITE_P(Colours, ConsoleColourTest,
                         ::testing::Values(ColourCase{7, 0, 0x07}, ColourCase{14, 4, 0x4E},
                                           ColourCase{30, 0, 0x8E}, ColourCase{27, 1, 0x9B},
                                           ColourCase{16, 0, 0x80}, ColourCase{0, 9, 0x10},
                                           ColourCase{31, 15, 0xFF}));

TEST_F(ConsoleTest, ForegroundAloneKeepsTheBackgroundAndWrittenCellsKeepTheirs) {
  console_.SetColours(14, 4);
  console_.WriteText("a");
  console_.SetColours(11);
  console_.WriteText("b");
  // Colours apply when a character is written, so the later change does not reach this cell.
  EXPECT_EQ(console_.screen().At(1, 1).attribute, 0x4E);
  // Background 4 was kept from the earlier call: 0x40 with foreground 11 is 0x4B.
  EXPECT_EQ(console_.screen().At(1, 2).attribute, 0x4B);
}

// A plain function pointer is enough because the calls capture nothing.
struct RefusalCase {
  const char* name;
  void (*call)(Console&);
};

class ConsoleRefusalTest : public ConsoleTest, public ::testing::WithParamInterface<RefusalCase> {};

// Starts from a pending break so that a refused MoveCursor that touched the cursor would show.
TEST_P(ConsoleRefusalTest, FailsWithError5AndChangesNothing) {
  console_.SetColours(14, 4);
  console_.MoveCursor(5, 75);
  // Six characters fill columns 75 to 80 and leave the break pending.
  console_.WriteText("123456");
  const CellScreen before = console_.screen();
  try {
    GetParam().call(console_);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
  EXPECT_EQ(console_.screen(), before);
  // The screen comparison cannot see the cursor or the current colours; this character can. It
  // lands on row 6, column 1 in 0x4E only if the pending break and both colours outlived the
  // refused call.
  console_.WriteText("x");
  EXPECT_EQ(console_.screen().At(6, 1), (Cell{'x', 0x4E}));
}

// Covers the values just outside each range and some far outside. 256 would turn into the valid
// colour 0 if it were cut to a byte before the check. In the last case the foreground is good, and
// it must not be taken over when the background is refused.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ConsoleRefusalTest,
    ::testing::Values(
        RefusalCase{"Row0", [](Console& c) { c.MoveCursor(0, 1); }},
        RefusalCase{"Row26", [](Console& c) { c.MoveCursor(26, 1); }},
        RefusalCase{"Column0", [](Console& c) { c.MoveCursor(1, 0); }},
        RefusalCase{"Column81", [](Console& c) { c.MoveCursor(1, 81); }},
        RefusalCase{"NegativeRow", [](Console& c) { c.MoveCursor(-1, 1); }},
        RefusalCase{"Row256", [](Console& c) { c.MoveCursor(256, 1); }},
        RefusalCase{"Foreground32", [](Console& c) { c.SetColours(32); }},
        RefusalCase{"NegativeForeground", [](Console& c) { c.SetColours(-1); }},
        RefusalCase{"Foreground256WithBackground", [](Console& c) { c.SetColours(256, 0); }},
        RefusalCase{"Background16", [](Console& c) { c.SetColours(7, 16); }},
        RefusalCase{"NegativeBackground", [](Console& c) { c.SetColours(7, -1); }},
        RefusalCase{"GoodForegroundBadBackground", [](Console& c) { c.SetColours(1, 300); }}),
    testing::CaseName());

TEST_F(ConsoleTest, MoveCursorReachesRow25AndTheCorners) {
  // Column 80 is reported as it is: a cursor moved there has written nothing, so no break is
  // pending.
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{{25, 1}, {25, 80}, {1, 80}}) {
    console_.MoveCursor(row, column);
    EXPECT_EQ(Cursor(), std::make_pair(row, column));
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksAllRowsInTheCurrentColoursAndGoesHome) {
  MarkRows();
  console_.SetColours(1, 1);
  console_.MoveCursor(24, 80);
  // Fills the last cell of row 24, so the screen is cleared while a break is pending.
  console_.WriteText("x");
  console_.ClearScreen();
  for (int row = 1; row <= kRows; ++row) {
    // Unlike a form feed, this reaches row 25 as well.
    EXPECT_EQ(console_.screen().At(row, 1), (Cell{' ', 0x11})) << row;
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  console_.WriteText("y");
  // The pending break is gone with the old cursor position; carried over, it would have put the
  // "y" on row 2.
  EXPECT_EQ(console_.screen().At(1, 1).code, 'y');
}

TEST_F(ConsoleTest, SelectTextModeKeepsTheScreen) {
  MarkRows();
  const CellScreen before = console_.screen();
  console_.SelectTextMode();
  EXPECT_EQ(console_.screen(), before);
}

TEST_F(ConsoleTest, PollKeyGivesTypedAheadKeysInOrderThenNothing) {
  terminal_.TypeText("s");
  terminal_.Type(ExtendedKey(ScanCode::kF1));
  EXPECT_EQ(console_.PollKey(), "s");
  // A function key arrives as one key, so one poll takes the whole of it.
  EXPECT_EQ(console_.PollKey(), ExtendedKey(ScanCode::kF1));
  EXPECT_EQ(console_.PollKey(), "");
}

TEST_F(ConsoleTest, PollKeyNeverWaitsForALaterKey) {
  terminal_.Type("a", seconds(5));
  EXPECT_EQ(console_.PollKey(), "");
  // The key lies five seconds ahead in the script; a clock still at 0 shows that the poll did not
  // wait for it.
  EXPECT_EQ(terminal_.elapsed(), seconds(0));
}

TEST_F(ConsoleTest, WaitKeyWaitsForTheNextKey) {
  terminal_.Type("a", seconds(5));
  EXPECT_EQ(console_.WaitKey(), "a");
  EXPECT_EQ(terminal_.elapsed(), seconds(5));
}

// A pause in seconds and the whole number of clock ticks it must last.
struct PauseCase {
  std::int32_t seconds;
  std::int64_t ticks;
};

class ConsolePauseTest : public ConsoleTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ConsolePauseTest, WaitsTheTicksOfThePcClock) {
  console_.Pause(GetParam().seconds);
  const std::chrono::duration<double> expected(static_cast<double>(GetParam().ticks) / 18.2065);
  // The limit is cut to the steps of the terminal's clock, hence a small tolerance instead of
  // equality.
  EXPECT_NEAR(std::chrono::duration<double>(terminal_.elapsed()).count(), expected.count(), 1e-6);
}

// 2 seconds give 36 + 4 / 5 = 36 ticks and 3 give 54 + 5 / 5 = 55, so both directions of rounding
// are covered. 131071 is the longest pause with a limit: 2359278 + 26214 = 2385492.
INSTANTIATE_TEST_SUITE_P(Pause, ConsolePauseTest,
                         ::testing::Values(PauseCase{1, 18}, PauseCase{2, 36}, PauseCase{3, 55},
                                           PauseCase{5, 91}, PauseCase{7, 127}, PauseCase{8, 146},
                                           PauseCase{131071, 2385492}));

TEST_F(ConsoleTest, KeyDuringAPauseEndsItAndStaysWaiting) {
  terminal_.Type("x", seconds(1));
  console_.Pause(2);
  EXPECT_EQ(terminal_.elapsed(), seconds(1));
  EXPECT_EQ(console_.PollKey(), "x");
  // The pause hands the key on once; it must not be left in the terminal as well.
  EXPECT_EQ(console_.PollKey(), "");
}

TEST_F(ConsoleTest, KeyAlreadyWaitingEndsAPauseAtOnce) {
  terminal_.TypeText("ab");
  // Moves "a" from the terminal into the console's buffer and leaves "b" where it is, so the two
  // keys now wait in different places.
  console_.Pause(2);
  EXPECT_EQ(terminal_.elapsed(), seconds(0));
  EXPECT_EQ(console_.PollKey(), "a");
  // The buffer is empty again, so this pause ends on the "b" it finds in the terminal.
  console_.Pause(2);
  EXPECT_EQ(terminal_.elapsed(), seconds(0));
  EXPECT_EQ(console_.WaitKey(), "b");
}

class ConsoleUnlimitedPauseTest : public ConsoleTest,
                                  public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(ConsoleUnlimitedPauseTest, WaitsForAKeyHoweverLongItTakes) {
  terminal_.Type("k", seconds(100000));
  console_.Pause(GetParam());
  EXPECT_EQ(terminal_.elapsed(), seconds(100000));
  EXPECT_EQ(console_.PollKey(), "k");
}

// Zero, negative numbers and everything from 131072 up mean no limit; 131071, one below, is among
// the limited pauses above.
INSTANTIATE_TEST_SUITE_P(Pause, ConsoleUnlimitedPauseTest,
                         ::testing::Values(0, -1, std::numeric_limits<std::int32_t>::min(), 131072,
                                           std::numeric_limits<std::int32_t>::max()));

TEST_F(ConsoleTest, WritingPresentsNothing) {
  MarkRows();
  console_.WriteText("\f");
  console_.ClearScreen();
  // Writing, a form feed and clearing change the cells only; a frame goes out with the next wait
  // or Present.
  EXPECT_EQ(terminal_.presents(), 0);
}

TEST_F(ConsoleTest, WaitsPresentTheScreenOnlyWhenItChanged) {
  console_.WriteText("a");
  console_.PollKey();
  EXPECT_EQ(terminal_.presents(), 1);
  EXPECT_EQ(terminal_.last_frame(), console_.screen());
  console_.PollKey();
  console_.Pause(1);
  console_.Present();
  // The second poll, the pause and the explicit call found the screen as last shown, so the count
  // stays at 1.
  EXPECT_EQ(terminal_.presents(), 1);

  console_.WriteText("b");
  console_.Pause(1);
  EXPECT_EQ(terminal_.presents(), 2);
  console_.WriteText("c");
  // Typed before the wait, which has no limit and would otherwise find nothing to end it.
  terminal_.TypeText("k");
  console_.WaitKey();
  EXPECT_EQ(terminal_.presents(), 3);
  console_.WriteText("d");
  console_.Present();
  EXPECT_EQ(terminal_.presents(), 4);
  EXPECT_EQ(RowText(terminal_.last_frame(), 1, 1, 4), "abcd");
}

TEST_F(ConsoleTest, RewritingTheSameCellsIsNoChange) {
  console_.WriteText("a");
  console_.Present();
  console_.MoveCursor(1, 1);
  console_.WriteText("a");
  console_.Present();
  // Cells are compared with the last frame, so writing the same character in the same colours
  // again counts as no change.
  EXPECT_EQ(terminal_.presents(), 1);
}

TEST_F(ConsoleTest, FirstWaitPresentsEvenAnUntouchedScreen) {
  console_.PollKey();
  // Before the first frame there is nothing to compare with, so a blank screen is sent too;
  // otherwise the terminal would keep what it showed before.
  EXPECT_EQ(terminal_.presents(), 1);
}

// The parameter is the call that has to notice the break.
class ConsoleBreakTest : public ConsoleTest,
                         public ::testing::WithParamInterface<void (*)(Console&)> {};

TEST_P(ConsoleBreakTest, BreakDiscardsTheWaitingKeysAndThrows) {
  terminal_.TypeText("ab");
  // Not yet typed when the break comes, so it must survive the discarding of "a" and "b".
  terminal_.Type("c", seconds(10));
  terminal_.PressBreak();
  EXPECT_THROW(GetParam()(console_), BreakRequested);
  EXPECT_EQ(terminal_.keys_left(), 1u);
  // The keys are discarded with a timeout of zero, so emptying the terminal does not wait for the
  // "c".
  EXPECT_EQ(terminal_.elapsed(), seconds(0));
}

INSTANTIATE_TEST_SUITE_P(Break, ConsoleBreakTest,
                         ::testing::Values([](Console& c) { c.PollKey(); },
                                           [](Console& c) { c.WaitKey(); },
                                           [](Console& c) { c.Pause(2); }));

TEST_F(ConsoleTest, BreakDuringAWaitEndsIt) {
  terminal_.TypeBreak(seconds(3));
  // The terminal ends the wait with an empty key, and the next round of the loop finds the break.
  EXPECT_THROW(console_.WaitKey(), BreakRequested);
  EXPECT_EQ(terminal_.elapsed(), seconds(3));
}

TEST_F(ConsoleTest, BreakDuringAPauseEndsIt) {
  terminal_.TypeBreak(seconds(1));
  EXPECT_THROW(console_.Pause(5), BreakRequested);
  // The break is noticed after one second; the remaining four are not waited out.
  EXPECT_EQ(terminal_.elapsed(), seconds(1));
}

TEST_F(ConsoleTest, BeepRingsTheTerminalBell) {
  console_.Beep();
  EXPECT_EQ(terminal_.beeps(), 1);
}

}  // namespace
}  // namespace zormel::screen
