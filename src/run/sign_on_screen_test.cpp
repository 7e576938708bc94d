/*
 * Runs the program on a terminal that plays back queued keys and records what is shown, then
 * checks the recorded frames, beeps and unread keys. All keys must be queued before Run, and each
 * script includes an E for the main prompt so that the run ends there. The first frame is the
 * sign-on screen; in the key tests the second is the prompt.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run/help_text.hpp"
#include "screen/credit_text.hpp"
#include "screen/key.hpp"
#include "support/case_name.hpp"
#include "support/dialogue.hpp"

namespace zormel::run {
namespace {

using screen::CellScreen;
using screen::RowText;
using testing::AllAttributes;
using testing::kEnter;

namespace attr = testing::attributes;

class SignOnScreenTest : public testing::DialogueTest {};

TEST_F(SignOnScreenTest, ShowsFrameTitleVersionLabelHelpAndKeyBox) {
  terminal_.Type(kEnter);
  terminal_.TypeText("E");
  ASSERT_EQ(Run(), kExitNormal);

  // The first frame is the one the sign-on screen waits for its key on.
  const CellScreen& sign_on = terminal_.frames().at(0);
  EXPECT_EQ(sign_on.At(1, 2).code, 201);  // the frame lies one cell inside the box
  EXPECT_EQ(sign_on.At(24, 79).code, 188);
  EXPECT_TRUE(AllAttributes(sign_on, 1, 1, 80, attr::kYellowOnBlue));

  EXPECT_EQ(RowText(sign_on, 4, 32, 42), "Z O R M E L");
  EXPECT_TRUE(AllAttributes(sign_on, 4, 32, 42, attr::kYellowOnRed));

  // The label fills 35 cells: a tee, 18 characters of version text, the credit, a blank and a tee.
  // The credit must therefore be 14 characters long, or the closing tee misses column 54.
  EXPECT_EQ(RowText(sign_on, 24, 20, 54),
            "\xB5 Version 2.0      " + screen::CreditText() + " \xC6");
  EXPECT_TRUE(AllAttributes(sign_on, 24, 20, 20, attr::kYellowOnBlue));
  EXPECT_TRUE(AllAttributes(sign_on, 24, 21, 53, attr::kBlackOnCyan));
  EXPECT_TRUE(AllAttributes(sign_on, 24, 54, 54, attr::kYellowOnBlue));
  EXPECT_EQ(sign_on.At(24, 55).code, 205);

  for (int index = 1; index <= ProgramState::kHelpLines; ++index) {
    const std::string_view line = kHelpLines[static_cast<std::size_t>(index - 1)];
    // Text starts in column 8, so a line of 20 characters ends in column 27.
    const int last_column = 8 + static_cast<int>(line.size()) - 1;
    EXPECT_EQ(RowText(sign_on, index + 9, 8, last_column), line) << "help line " << index;
    EXPECT_TRUE(AllAttributes(sign_on, index + 9, 8, last_column, attr::kBlackOnGreen));
  }

  EXPECT_EQ(RowText(sign_on, 20, 64, 70), "<Enter>");
  EXPECT_TRUE(AllAttributes(sign_on, 20, 64, 70, attr::kBlinkingYellowOnBlack));
  EXPECT_EQ(sign_on.At(19, 63).code, 201);
}

// A key as the terminal sends it.
struct ClearingKey {
  std::string name;
  // Several bytes may make up one key, as in the escape sequences of the function keys.
  std::string bytes;
};

class SignOnKeyTest : public testing::DialogueTest,
                      public ::testing::WithParamInterface<ClearingKey> {};

TEST_P(SignOnKeyTest, AnyKeyClearsTheHelpAreaAndGivesTheFrameLineBack) {
  terminal_.TypeBytes(GetParam().bytes);
  terminal_.TypeText("e");
  ASSERT_EQ(Run(), kExitNormal);
  // One frame waits at the sign-on screen and one at the prompt. Were the five bytes of F12 taken
  // as more than one key, the rest would reach the prompt before the e.
  ASSERT_EQ(terminal_.frames().size(), 2u);

  const CellScreen& prompt = terminal_.frames()[1];
  // Forty double-line cells reach column 59, past the label's end in column 54, so no part of the
  // label may be left.
  EXPECT_EQ(RowText(prompt, 24, 20, 59), std::string(40, '\xCD'));
  EXPECT_TRUE(AllAttributes(prompt, 24, 20, 59, attr::kYellowOnBlue));
  // Rows 8 to 23 between columns 6 and 77 are blue, but where the prompt box and its shadow are.
  for (int row = 8; row <= 23; ++row) {
    if (row <= 12) {
      EXPECT_TRUE(AllAttributes(prompt, row, 6, 14, attr::kBlueOnBlue));
      EXPECT_TRUE(AllAttributes(prompt, row, 68, 77, attr::kBlueOnBlue));
    } else {
      EXPECT_TRUE(AllAttributes(prompt, row, 6, 77, attr::kBlueOnBlue));
    }
  }
  // Blue on blue hides text, so the colours alone cannot show that the help was erased; this row
  // is checked for real blanks.
  EXPECT_EQ(RowText(prompt, 13, 6, 77), std::string(72, ' '));
}

TEST_F(SignOnScreenTest, APasteIsRefusedWithTheBeepAndTheScreenWaitsOn) {
  // Taken key by key, the s would end the sign-on wait and the a would start an All run at the
  // prompt.
  terminal_.TypeBytes("\x1b[200~sa\x1b[201~");
  // The first e ends the sign-on wait, the second answers the main prompt.
  terminal_.TypeText("ee");
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(terminal_.beeps(), 1);
  // No key left over means that both e's were needed, one for each wait.
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(state().RunMode, "E");
}

// AltDigit is written as two literals because a 1 straight after \x1b would be read as another hex
// digit. CtrlAt gives its length, since a string made from a plain "\0" literal would be empty.
INSTANTIATE_TEST_SUITE_P(
    Keys, SignOnKeyTest,
    ::testing::Values(ClearingKey{"Space", " "}, ClearingKey{"Esc", "\x1b"},
                      ClearingKey{"Enter", "\r"}, ClearingKey{"F1", "\x1bOP"},
                      ClearingKey{"F12", "\x1b[24~"}, ClearingKey{"ShiftTab", "\x1b[Z"},
                      ClearingKey{"CtrlLeft", "\x1b[1;5D"}, ClearingKey{"CtrlUpRxvt", "\x1bOa"},
                      ClearingKey{"ShiftF3LinuxConsole", "\x1b[25~"},
                      ClearingKey{"AltDigit",
                                  "\x1b"
                                  "1"},
                      ClearingKey{"CtrlAt", std::string(1, '\0')}, ClearingKey{"CtrlJ", "\n"},
                      ClearingKey{"CtrlZ", "\x1a"}),
    testing::CaseName());

}  // namespace
}  // namespace zormel::run
