/*
 * These tests check box drawing cell by cell against a model screen. The fixture fills the
 * console's screen with dots and copies it into the expected screen; each full-screen test then
 * draws through the console, marks the cells it expects in the copy and compares the two, so a
 * stray write shows as well as a missing one. Other tests probe single cells, row text or the
 * attribute left for later text. Parameterised suites built on the same fixture cover erasing,
 * colours and boxes too small to draw.
 */
#include "screen/draw_box.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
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

constexpr BoxSpec kSignOnFrame{1, 1, 24, 80, 2, 1, 14, 0};
constexpr BoxSpec kTitleBox{3, 25, 5, 50, 2, 4, 14, 1};
constexpr BoxSpec kHelpBox{8, 6, 22, 74, 1, 2, 0, 1};

// Attribute bytes here hold the background in the high digit and the foreground in the low one, so
// colour 1 on colour 1 is 0x11.
constexpr std::uint8_t kErased = 0x11;  // blue on blue

::testing::AssertionResult SameCells(const CellScreen& actual, const CellScreen& expected) {
  std::ostringstream differences;
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& got = actual.At(row, column);
      const Cell& want = expected.At(row, column);
      // The count rises only for a differing cell, because || stops at a match. The first ten
      // differences are described and later ones only counted, which keeps a wholly wrong screen
      // readable while the total stays exact.
      if (got == want || ++count > 10) continue;
      differences << "\n  row " << row << " column " << column << ": code " << int{got.code}
                  << " attribute " << int{got.attribute} << ", expected code " << int{want.code}
                  << " attribute " << int{want.attribute};
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

class DrawBoxTest : public ::testing::Test {
 protected:
  // Dots everywhere, so a cell the box should not touch cannot pass for one it drew blank.
  DrawBoxTest() {
    for (int row = 1; row <= kRows; ++row) {
      console_.MoveCursor(row, 1);
      console_.WriteText(std::string(kColumns, '.'));
    }
    // Taken after the dots are written, so untouched cells are compared with their attribute as
    // well as their code.
    expected_ = console_.screen();
  }

  // Later calls overwrite earlier ones, so tests lay down a wide fill first and then the frame
  // cells on top of it.
  void Expect(int row, int first_column, int last_column, int code, std::uint8_t attribute) {
    for (int column = first_column; column <= last_column; ++column) {
      expected_.At(row, column) = Cell{static_cast<std::uint8_t>(code), attribute};
    }
  }

  // The box and, for shadow 1, its shadow, all blank in one attribute.
  void ExpectBlankArea(const BoxSpec& box, std::uint8_t attribute) {
    for (int row = box.top; row <= box.bottom; ++row) {
      Expect(row, box.left, box.right, ' ', attribute);
      if (box.shadow == 1 && row > box.top)
        Expect(row, box.right + 1, box.right + 2, ' ', attribute);
    }
    // The bottom shadow starts two columns in and ends two columns past the box. For the box 19,
    // 40 to 21, 67 that is row 22, columns 42 to 69, while columns 68 and 69 are shadow in rows 20
    // and 21 only.
    if (box.shadow == 1) Expect(box.bottom + 1, box.left + 2, box.right + 2, ' ', attribute);
  }

  // Must stay declared before console_, which is constructed from it; members are initialised in
  // order of declaration.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  int shadow_char_ = 0;
  CellScreen expected_;
};

TEST_F(DrawBoxTest, HelpBoxCellByCell) {
  DrawBox(console_, shadow_char_, kHelpBox);

  constexpr std::uint8_t kBlackOnGreen = 0x20;
  constexpr std::uint8_t kBlackOnBlack = 0x00;
  Expect(8, 6, 6, ' ', kBlackOnGreen);
  Expect(8, 7, 7, 218, kBlackOnGreen);
  // The horizontal line is right - left - 3 cells long: 74 - 6 - 3 = 65, columns 8 to 72. Column 6
  // and column 74 stay blank in the box colour, outside the frame.
  Expect(8, 8, 72, 196, kBlackOnGreen);
  Expect(8, 73, 73, 191, kBlackOnGreen);
  Expect(8, 74, 74, ' ', kBlackOnGreen);
  for (int row = 9; row <= 21; ++row) {
    Expect(row, 6, 74, ' ', kBlackOnGreen);
    Expect(row, 7, 7, 179, kBlackOnGreen);
    Expect(row, 73, 73, 179, kBlackOnGreen);
  }
  Expect(22, 6, 6, ' ', kBlackOnGreen);
  Expect(22, 7, 7, 192, kBlackOnGreen);
  Expect(22, 8, 72, 196, kBlackOnGreen);
  Expect(22, 73, 73, 217, kBlackOnGreen);
  Expect(22, 74, 74, ' ', kBlackOnGreen);
  for (int row = 9; row <= 22; ++row) Expect(row, 75, 76, ' ', kBlackOnBlack);
  // The bottom shadow is the line's 65 cells plus 4, which is 69 cells from column 8 to column 76.
  Expect(23, 8, 76, ' ', kBlackOnBlack);

  EXPECT_TRUE(SameCells(console_.screen(), expected_));
  EXPECT_EQ(RowText(console_.screen(), 8, 6, 74), " \xDA" + std::string(65, '\xC4') + "\xBF ");
  // The character started at 0, so drawing replaced it with a blank.
  EXPECT_EQ(shadow_char_, 32);
  EXPECT_EQ(AttributeOfNextText(console_), kBlackOnGreen);
}

TEST_F(DrawBoxTest, SignOnFrameFillsRowsOneTo24WithoutScrolling) {
  DrawBox(console_, shadow_char_, kSignOnFrame);

  constexpr std::uint8_t kYellowOnBlue = 0x1E;
  Expect(1, 1, 80, 205, kYellowOnBlue);
  Expect(24, 1, 80, 205, kYellowOnBlue);
  for (int row = 2; row <= 23; ++row) {
    Expect(row, 1, 80, ' ', kYellowOnBlue);
    Expect(row, 2, 2, 186, kYellowOnBlue);
    Expect(row, 79, 79, 186, kYellowOnBlue);
  }
  for (const int row : {1, 24}) {
    Expect(row, 1, 1, ' ', kYellowOnBlue);
    Expect(row, 80, 80, ' ', kYellowOnBlue);
  }
  Expect(1, 2, 2, 201, kYellowOnBlue);
  Expect(1, 79, 79, 187, kYellowOnBlue);
  Expect(24, 2, 2, 200, kYellowOnBlue);
  Expect(24, 79, 79, 188, kYellowOnBlue);

  EXPECT_TRUE(SameCells(console_.screen(), expected_));
  // The last row's 80 cells end exactly at the screen's right edge. The cursor must then report
  // column 1 of row 24 itself; moving on to row 25 would be a different result.
  EXPECT_EQ(console_.CursorRow(), 24);
  EXPECT_EQ(console_.CursorColumn(), 1);
}

TEST_F(DrawBoxTest, TextWrittenIntoTheTitleBoxIsYellowOnRed) {
  DrawBox(console_, shadow_char_, kTitleBox);
  // No colours are set here: the text relies on DrawBox restoring the box colours after its last
  // shadow cells. Yellow 14 on red 4 gives 0x4E.
  console_.MoveCursor(4, 32);
  console_.WriteText("Z O R M E L");
  EXPECT_EQ(RowText(console_.screen(), 4, 32, 42), "Z O R M E L");
  for (int column = 32; column <= 42; ++column) {
    EXPECT_EQ(console_.screen().At(4, column).attribute, 0x4E) << column;
  }
}

TEST_F(DrawBoxTest, OtherStylesDrawCodeZeroWhereTheFrameWouldBe) {
  // Style 3 is one past the last entry of the frame table, so each frame code comes out as 0. Only
  // style 0 counts as blank, so the box keeps its own foreground, 0 on 2, or 0x20.
  constexpr BoxSpec kBox{3, 10, 6, 20, 3, 2, 0, 0};
  DrawBox(console_, shadow_char_, kBox);
  for (int row = 3; row <= 6; ++row) Expect(row, 10, 20, ' ', 0x20);
  for (const int row : {3, 6}) Expect(row, 11, 19, 0, 0x20);
  for (const int row : {4, 5}) {
    Expect(row, 11, 11, 0, 0x20);
    Expect(row, 19, 19, 0, 0x20);
  }
  EXPECT_TRUE(SameCells(console_.screen(), expected_));
}

struct EraseCase {
  const char* name;
  BoxSpec box;
  BoxSpec erase;
};

class DrawBoxEraseTest : public DrawBoxTest, public ::testing::WithParamInterface<EraseCase> {};

// Drawing the second box over the first must leave a single attribute over the whole area. With
// foreground and background both 1, the blank box and its shadow come out alike.
TEST_P(DrawBoxEraseTest, BlankBoxLeavesNothingOfTheBoxOrItsShadow) {
  DrawBox(console_, shadow_char_, GetParam().box);
  DrawBox(console_, shadow_char_, GetParam().erase);
  ExpectBlankArea(GetParam().erase, kErased);
  EXPECT_TRUE(SameCells(console_.screen(), expected_));
}

// The first two cases erase with the same corners and a shadow, which covers the old shadow
// exactly. HelpArea instead uses one larger box without a shadow: the help box's shadow reaches
// row 23 and column 76, and the eraser runs to row 23 and column 77.
INSTANTIATE_TEST_SUITE_P(
    Erasing, DrawBoxEraseTest,
    ::testing::Values(
        EraseCase{"NoFilesBox", {19, 40, 21, 67, 1, 3, 0, 1}, {19, 40, 21, 67, 0, 1, 1, 1}},
        EraseCase{"NotFoundBox", {19, 30, 21, 73, 2, 3, 0, 1}, {19, 30, 21, 73, 0, 1, 1, 1}},
        EraseCase{"HelpArea", kHelpBox, {8, 6, 23, 77, 0, 1, 1, 0}}),
    testing::CaseName());

struct ColourCase {
  const char* name;
  BoxSpec box;
  std::uint8_t box_attribute;
  std::uint8_t shadow_attribute;
};

class DrawBoxColourTest : public DrawBoxTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(DrawBoxColourTest, PaintsBoxAndShadowAndLeavesTheBoxColoursSet) {
  const ColourCase& c = GetParam();
  DrawBox(console_, shadow_char_, c.box);
  EXPECT_EQ(console_.screen().At(c.box.top, c.box.left).attribute, c.box_attribute);
  EXPECT_EQ(console_.screen().At(c.box.top + 1, c.box.right + 1).attribute, c.shadow_attribute);
  EXPECT_EQ(console_.screen().At(c.box.bottom + 1, c.box.left + 2).attribute, c.shadow_attribute);
  // The bottom shadow ends at column right + 2, so this character lands in the next cell, right +
  // 3 of the same row, and shows which colours were left set.
  console_.WriteText("x");
  EXPECT_EQ(console_.screen().At(c.box.bottom + 1, c.box.right + 3).attribute, c.box_attribute);
}

// Foreground 30 is 16 + 14: the 16 turns into the blink bit 0x80, so on background 4 the attribute
// is 0x80 + 0x40 + 0x0E = 0xCE, and on the black shadow 0x8E. Background 12 keeps only its low
// three bits, 4, hence 0x4F. A blank box hides its own foreground, 0x33, but its shadow still
// carries it, 0x3E.
INSTANTIATE_TEST_SUITE_P(
    Colours, DrawBoxColourTest,
    ::testing::Values(ColourCase{"FramedOnBlackShadow", {5, 5, 8, 20, 1, 3, 0, 1}, 0x30, 0x00},
                      ColourCase{"BlinkingFrame", {5, 5, 8, 20, 2, 4, 30, 1}, 0xCE, 0x8E},
                      ColourCase{"BlankBoxInItsBackground", {5, 5, 8, 20, 0, 3, 14, 1}, 0x33, 0x3E},
                      ColourCase{
                          "BrightBackgroundShowsDark", {5, 5, 8, 20, 1, 12, 15, 1}, 0x4F, 0x0F}),
    testing::CaseName());

TEST_F(DrawBoxTest, BoxWithoutShadowLeavesTheCellsAroundIt) {
  DrawBox(console_, shadow_char_, BoxSpec{19, 62, 21, 72, 2, 0, 30, 0});
  // Both cells would belong to the shadow if there were one: right + 1 in the second row, and left
  // + 2 below the box.
  EXPECT_EQ(console_.screen().At(20, 73).code, '.');
  EXPECT_EQ(console_.screen().At(22, 64).code, '.');
  EXPECT_EQ(console_.screen().At(19, 63).attribute, 0x8E);
}

TEST_F(DrawBoxTest, ShadowCellsTakeTheSharedShadowCharacter) {
  shadow_char_ = 176;
  DrawBox(console_, shadow_char_, kTitleBox);
  EXPECT_EQ(RowText(console_.screen(), 6, 27, 52), std::string(26, '\xB0'));
  EXPECT_EQ(shadow_char_, 176);
}

struct TinyCase {
  const char* name;
  BoxSpec box;
};

class DrawBoxTinyTest : public DrawBoxTest, public ::testing::WithParamInterface<TinyCase> {};

TEST_P(DrawBoxTinyTest, DrawsNothingAtAll) {
  DrawBox(console_, shadow_char_, GetParam().box);
  EXPECT_TRUE(SameCells(console_.screen(), expected_));
  EXPECT_EQ(AttributeOfNextText(console_), 0x07);
  // The shared shadow character is set before the size check, so even a box that draws nothing
  // changes it from 0 to 32.
  EXPECT_EQ(shadow_char_, 32);
}

// The limits are bottom - top of at least 2 and right - left of at least 3. TwoRows has 6 - 5 = 1
// and ThreeColumns 7 - 5 = 2; UpsideDown gives a negative difference and is turned away by the
// same test.
INSTANTIATE_TEST_SUITE_P(Tiny, DrawBoxTinyTest,
                         ::testing::Values(TinyCase{"TwoRows", {5, 5, 6, 20, 1, 4, 14, 1}},
                                           TinyCase{"OneRow", {5, 5, 5, 20, 1, 4, 14, 1}},
                                           TinyCase{"TwoColumns", {5, 5, 10, 6, 1, 4, 14, 1}},
                                           TinyCase{"ThreeColumns", {5, 5, 10, 7, 2, 4, 14, 1}},
                                           TinyCase{"UpsideDown", {10, 5, 5, 20, 1, 4, 14, 1}}),
                         testing::CaseName());

TEST_F(DrawBoxTest, FourColumnsIsTheSmallestBoxDrawn) {
  // Here right - left is exactly 3, so the horizontal line has no cells and the two corners meet.
  DrawBox(console_, shadow_char_, BoxSpec{5, 5, 7, 8, 1, 4, 14, 0});
  EXPECT_EQ(RowText(console_.screen(), 5, 5, 8), " \xDA\xBF ");
  EXPECT_EQ(RowText(console_.screen(), 6, 5, 8), " \xB3\xB3 ");
  EXPECT_EQ(RowText(console_.screen(), 7, 5, 8), " \xC0\xD9 ");
}

TEST_F(DrawBoxTest, ShadowBelowRow25FailsWithError5AndKeepsTheRowsDrawn) {
  try {
    DrawBox(console_, shadow_char_, BoxSpec{23, 10, 25, 30, 1, 4, 14, 1});
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
  EXPECT_EQ(console_.screen().At(23, 11).code, 218);
  EXPECT_EQ(console_.screen().At(25, 11).code, 192);
  // The rows' side shadows are drawn along with the rows, so row 25 already has its own; the
  // failure comes only when the cursor is sent to row 26 for the bottom shadow.
  EXPECT_EQ(console_.screen().At(25, 31).attribute, 0x0E);
}

TEST_F(DrawBoxTest, ColourOutOfRangeFailsWithError5BeforeDrawing) {
  // The colours are set before the first row is written, so foreground 32 fails while the screen
  // is still all dots.
  EXPECT_THROW(DrawBox(console_, shadow_char_, BoxSpec{5, 5, 8, 20, 1, 4, 32, 1}), Failure);
  EXPECT_TRUE(SameCells(console_.screen(), expected_));
}

}  // namespace
}  // namespace zormel::screen
