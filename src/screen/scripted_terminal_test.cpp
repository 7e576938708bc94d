/*
 * Checks the test terminal itself, since other screen tests rely on its script and its virtual
 * clock. The cases queue keys with and without arrival times, read them with zero, limited and
 * unlimited waits, and compare the keys and the time that has passed. The rest cover Ctrl+Break,
 * the recorded frames and beeps, and the helpers that read a row as text.
 */
#include "screen/scripted_terminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "support/scan_code.hpp"

namespace zormel::screen {
namespace {

using std::chrono::seconds;
using testing::ScanCode;

TEST(ScriptedTerminalTest, KeysWithoutATimeArriveAtOnceInOrder) {
  ScriptedTerminal terminal;
  terminal.TypeText("ab");
  terminal.Type(ExtendedKey(ScanCode::kUp));
  EXPECT_EQ(terminal.ReadKey(Terminal::Clock::duration::zero()), "a");
  EXPECT_EQ(terminal.ReadKey(seconds(1)), "b");
  EXPECT_EQ(terminal.ReadKey(std::nullopt), ExtendedKey(ScanCode::kUp));
  EXPECT_EQ(terminal.elapsed(), seconds(0));
  EXPECT_EQ(terminal.keys_left(), 0u);
}

TEST(ScriptedTerminalTest, ALaterKeyRunsTheClockToItsArrivalOrByTheWholeTimeout) {
  ScriptedTerminal terminal;
  terminal.Type("k", seconds(10));
  // A zero timeout only polls: the key due at 10 seconds is not returned and the clock stays at 0.
  EXPECT_EQ(terminal.ReadKey(Terminal::Clock::duration::zero()), "");
  EXPECT_EQ(terminal.ReadKey(seconds(4)), "");
  EXPECT_EQ(terminal.elapsed(), seconds(4));
  // The clock stands at 4, so the wait takes 6 of its 60 seconds and stops at the arrival.
  EXPECT_EQ(terminal.ReadKey(seconds(60)), "k");
  EXPECT_EQ(terminal.elapsed(), seconds(10));
}

TEST(ScriptedTerminalTest, AKeyWhoseTimeHasPassedIsThereAtOnce) {
  ScriptedTerminal terminal;
  terminal.Type("k", seconds(1));
  EXPECT_EQ(terminal.ReadKey(seconds(5)), "k");
  // Arrival times count from the start of the clock, not from the call, so 0 is already past at
  // second 1.
  terminal.Type("late", seconds(0));
  EXPECT_EQ(terminal.ReadKey(Terminal::Clock::duration::zero()), "late");
  EXPECT_EQ(terminal.elapsed(), seconds(1));
}

TEST(ScriptedTerminalTest, TimedReadPastTheEndOfTheScriptRunsTheClockOn) {
  ScriptedTerminal terminal;
  EXPECT_EQ(terminal.ReadKey(seconds(2)), "");
  EXPECT_EQ(terminal.elapsed(), seconds(2));
}

TEST(ScriptedTerminalTest, UnlimitedReadPastTheEndOfTheScriptFailsTheTest) {
  ScriptedTerminal terminal;
  EXPECT_THROW(terminal.ReadKey(std::nullopt), std::logic_error);
}

TEST(ScriptedTerminalTest, ScriptedBreakIsPressedWhenItIsReached) {
  ScriptedTerminal terminal;
  terminal.TypeText("a");
  terminal.TypeBreak(seconds(3));
  EXPECT_EQ(terminal.ReadKey(std::nullopt), "a");
  // Queuing a break does not press it; the flag is set only when a read reaches it.
  EXPECT_FALSE(terminal.BreakPressed());
  EXPECT_EQ(terminal.ReadKey(std::nullopt), "");
  EXPECT_TRUE(terminal.BreakPressed());
  EXPECT_EQ(terminal.elapsed(), seconds(3));
}

TEST(ScriptedTerminalTest, RecordsFramesAndBeeps) {
  ScriptedTerminal terminal;
  CellScreen screen;
  screen.At(2, 3) = Cell{'x', 0x4E};
  terminal.Present(CellScreen{});
  terminal.Present(screen);
  terminal.Beep();
  EXPECT_EQ(terminal.presents(), 2);
  EXPECT_EQ(terminal.last_frame(), screen);
  EXPECT_EQ(terminal.beeps(), 1);
}

TEST(ScriptedTerminalTest, ReadsTextAndColoursOffAScreen) {
  CellScreen screen;
  screen.At(2, 79) = Cell{'o', 0x4B};
  // In 0x8E only the low digit is the character colour, so the map shows E. The untouched cell in
  // column 78 reads as a blank in colour 7.
  screen.At(2, 80) = Cell{'k', 0x8E};
  EXPECT_EQ(RowText(screen, 2, 78, 80), " ok");
  EXPECT_EQ(RowText(screen, 2).size(), 80u);
  EXPECT_EQ(ForegroundMap(screen, 2, 78, 80), "7BE");
}

}  // namespace
}  // namespace zormel::screen
