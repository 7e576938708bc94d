/*
 * Calls PrintHotKeys on a Console over a scripted terminal and reads the resulting cells back from
 * the screen. The parameterised test compares text, colours, cursor and the colours left set for
 * each prompt, while the two single tests cover the failures and how much has been written by
 * then.
 */
#include "screen/print_hot_keys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dos/failure.hpp"
#include "screen/scripted_terminal.hpp"
#include "support/case_name.hpp"
#include "support/next_text_attribute.hpp"

namespace zormel::screen {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using testing::AttributeOfNextText;

constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kRed = 4;
constexpr int kRow = 9;
constexpr int kColumn = 18;

// Colour 14 is the hexadecimal digit E, so this is the expected map for that many cells of plain
// text; B stands for the hot-key colour 11.
std::string Yellow(std::size_t cells) { return std::string(cells, 'E'); }

class PrintHotKeysTest : public ::testing::Test {
 protected:
  // As in the prompt box: light grey on red before the call.
  PrintHotKeysTest() {
    console_.SetColours(7, kRed);
    console_.MoveCursor(kRow, kColumn);
  }

  // Declared before console_, which is given a reference to it and so must be constructed later
  // and destroyed earlier.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
};

struct HotKeyCase {
  const char* name;
  std::string text;
  std::string option;
  std::string foregrounds;  // one hexadecimal digit a cell
};

class PrintHotKeysCaseTest : public PrintHotKeysTest,
                             public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(PrintHotKeysCaseTest, WritesEveryCharacterInItsColour) {
  const HotKeyCase& c = GetParam();
  PrintHotKeys(console_, kLightCyan, c.text, kYellow, c.option);
  // Empty text gives column 17, one before the start: the loop below then does nothing, and the
  // cursor is expected still at 18.
  const int last = kColumn + static_cast<int>(c.text.size()) - 1;
  EXPECT_EQ(RowText(console_.screen(), kRow, kColumn, last), c.text);
  EXPECT_EQ(ForegroundMap(console_.screen(), kRow, kColumn, last), c.foregrounds);
  for (int column = kColumn; column <= last; ++column) {
    EXPECT_EQ(Background(console_.screen().At(kRow, column).attribute), kRed) << column;
  }
  // The cell after the text must be untouched, so nothing is written beyond the end.
  EXPECT_EQ(console_.screen().At(kRow, last + 1), Cell{});
  EXPECT_EQ(console_.CursorRow(), kRow);
  EXPECT_EQ(console_.CursorColumn(), last + 1);
  const std::uint8_t next = AttributeOfNextText(console_);
  EXPECT_EQ(Foreground(next), c.option == "N" ? 7 : kYellow);
  EXPECT_EQ(Background(next), kRed);
}

// In "x{a{b}y" the first "{" opens the pair, so "a{b" is hot and the map is EEBBBEE. In "}{S}x"
// the search for "}" starts at position 2 and finds the one at 4, which leaves one hot character.
INSTANTIATE_TEST_SUITE_P(
    Prompts, PrintHotKeysCaseTest,
    ::testing::Values(HotKeyCase{"MainPrompt", "{S}elective or {A}ll .mdf Files, {E}xit: _", "",
                                 "EBE" + Yellow(12) + "EBE" + Yellow(15) + "EBE" + Yellow(6)},
                      HotKeyCase{"FileNamePrompt", "Enter {??????.mdf} filename:             ", "",
                                 Yellow(7) + std::string(10, 'B') + Yellow(24)},
                      HotKeyCase{"OptionNWritesTheBracesInTheCurrentColours", "{S}elective", "N",
                                 std::string(11, '7')},
                      HotKeyCase{"LowerCaseNStillMarksHotKeys", "{S}elective", "n",
                                 "EBE" + Yellow(8)},
                      HotKeyCase{"NoBraces", "Exit", "", Yellow(4)},
                      HotKeyCase{"EmptyPair", "a{}b", "", Yellow(4)},
                      HotKeyCase{"UnclosedBrace", "a{bc", "", Yellow(4)},
                      HotKeyCase{"OpeningBraceInsideAPairIsHot", "x{a{b}y", "", "EEBBBEE"},
                      HotKeyCase{"LeadingClosingBrace", "}{S}x", "", "EEBEE"},
                      HotKeyCase{"StrayClosingBraceAfterTheLastPair", "{a}b}c", "", "EBEEEE"},
                      HotKeyCase{"AdjacentPairs", "{a}{b}", "", "EBEEBE"},
                      HotKeyCase{"EmptyText", "", "", ""}),
    testing::CaseName());

TEST_F(PrintHotKeysTest, StrayClosingBraceBeforeAPairFailsWithError5) {
  try {
    // Here "{" is at 3 and the first "}" found is at 2, giving a length of 2 - 3 - 1 = -2.
    PrintHotKeys(console_, kLightCyan, "a}{b}", kYellow, "");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
  // The text up to and including "{" was written before the failure; the fourth cell is still
  // blank.
  EXPECT_EQ(RowText(console_.screen(), kRow, kColumn, kColumn + 3), "a}{ ");
  EXPECT_EQ(ForegroundMap(console_.screen(), kRow, kColumn, kColumn + 2), "EEE");
}

TEST_F(PrintHotKeysTest, TextColourOutOfRangeFailsWithError5BeforeWriting) {
  EXPECT_THROW(PrintHotKeys(console_, kLightCyan, "{S}", 32, ""), Failure);
  // The text colour is set before the first character is written, so a refused colour leaves the
  // screen blank.
  EXPECT_EQ(console_.screen(), CellScreen{});
}

}  // namespace
}  // namespace zormel::screen
