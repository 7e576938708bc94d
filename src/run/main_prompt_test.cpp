/*
 * Runs the whole program against a scripted terminal to check the prompt that asks for the run
 * mode. The keys are queued first, Run then works through them to its end, and only afterwards are
 * the last frame, the mode, the beeps and the files looked at. The first Enter is for the sign-on
 * screen, which comes before the prompt. A script must bring the run to an end, so the refusal
 * tests close with an "e".
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/key.hpp"
#include "support/case_name.hpp"
#include "support/dialogue.hpp"
#include "support/scan_code.hpp"

namespace zormel::run {
namespace {

namespace attr = testing::attributes;
using screen::CellScreen;
using screen::ExtendedKey;
using screen::ForegroundMap;
using screen::RowText;
using testing::AllAttributes;
using testing::kEnter;
using testing::ScanCode;

constexpr std::string_view kPrompt = "{S}elective or {A}ll .mdf Files, {E}xit: _";

class MainPromptTest : public testing::DialogueTest {};

TEST_F(MainPromptTest, ShowsThePromptInItsBoxWithTheHotKeysInLightCyan) {
  terminal_.Type(kEnter);
  terminal_.TypeText("E");
  ASSERT_EQ(Run(), kExitNormal);

  const CellScreen& prompt = last_frame();
  EXPECT_EQ(RowText(prompt, 9, 18, 59), kPrompt);
  // One hex digit for each cell: E is yellow, B light cyan. The B's stand at offsets 1, 16 and 34,
  // where the prompt has S, A and E between their braces.
  EXPECT_EQ(ForegroundMap(prompt, 9, 18, 59), "EBEEEEEEEEEEEEEEBEEEEEEEEEEEEEEEEEBEEEEEEE");
  for (int column = 18; column <= 59; ++column) {
    EXPECT_EQ(screen::Background(prompt.At(9, column).attribute), 4) << "column " << column;
  }
  // The single-line frame one cell inside the box, and its shadow.
  EXPECT_EQ(RowText(prompt, 8, 15, 17), " \xDA\xC4");
  EXPECT_EQ(RowText(prompt, 11, 63, 65), "\xC4\xD9 ");
  EXPECT_TRUE(AllAttributes(prompt, 12, 17, 67, 0x0E));  // the shadow, on black
  EXPECT_EQ(state().RunMode, "E");
  EXPECT_EQ(terminal_.restores(), 1);
}

struct RefusedKey {
  std::string name;
  screen::Key key;
};

class RefusedKeyTest : public testing::DialogueTest,
                       public ::testing::WithParamInterface<RefusedKey> {};

TEST_P(RefusedKeyTest, AsksAgainWithoutABeep) {
  terminal_.Type(kEnter);
  terminal_.Type(GetParam().key);
  terminal_.TypeText("e");
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(terminal_.beeps(), 0);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(state().RunMode, "E");
  EXPECT_EQ(RowText(last_frame(), 9, 18, 59), kPrompt);
  // The row below the prompt, 47 cells from column 17 to 63, stays blank: a refused key leaves no
  // message.
  EXPECT_EQ(RowText(last_frame(), 10, 17, 63), std::string(47, ' '));
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedKeyTest,
                         ::testing::Values(RefusedKey{"F1", ExtendedKey(ScanCode::kF1)},
                                           RefusedKey{"Up", ExtendedKey(ScanCode::kUp)},
                                           RefusedKey{"Enter", kEnter}, RefusedKey{"LetterX", "x"},
                                           RefusedKey{"Blank", " "}),
                         testing::CaseName());

// Pasting a name where a key is asked for: its "a" would start an All run.
TEST_F(MainPromptTest, APasteIsRefusedWithTheBeepAndNoneOfItIsTaken) {
  dir_.Write("menu.mdf", testing::kSmallMenu);
  terminal_.Type(kEnter);
  // The escape sequences are the marks of a bracketed paste, so the eight characters between them
  // arrive as one paste and not as eight keys: one beep, not eight.
  terminal_.TypeBytes("\x1b[200~data.mdf\x1b[201~");
  terminal_.TypeText("e");
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(terminal_.beeps(), 1);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(state().RunMode, "E");
  EXPECT_EQ(dir_.Read("menu.mdf"), testing::kSmallMenu);
  // Without a backup no rewrite can have begun, so the "a" in the pasted name was not taken as an
  // answer.
  EXPECT_FALSE(dir_.Exists("menu.###"));
  EXPECT_EQ(RowText(last_frame(), 9, 18, 59), kPrompt);
}

TEST_F(MainPromptTest, LowerCaseAStartsAnAllRun) {
  dir_.Write("menu.mdf", testing::kSmallMenu);
  terminal_.Type(kEnter);
  terminal_.TypeText("a");
  // No closing key is needed: an All run with no names left goes from MoreNames to the end.
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(state().RunMode, "A");
  EXPECT_EQ(dir_.Read("menu.mdf"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read("menu.###"), testing::kSmallMenu);
}

}  // namespace
}  // namespace zormel::run
